#pragma once
// A fresh run whose output file is a scratch file, for tests of the writers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "front/run.h"

class OutputRunTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("torvdis_unit_" + std::to_string(::getpid()) + "_" +
             testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
             testing::UnitTest::GetInstance()->current_test_info()->name() + ".out");
    run_.console = Console(console_);
    ASSERT_TRUE(run_.outputFile.open(path_.string()));
  }
  void TearDown() override { std::filesystem::remove(path_); }

  // Closes the output and returns everything written to it.
  std::string written() {
    EXPECT_TRUE(run_.outputFile.close());
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ::Run run_;
  std::ostringstream console_;
  std::filesystem::path path_;
};
