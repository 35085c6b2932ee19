#pragma once
// The outputs of one run: each is claimed under its name before it is
// written, so that no two of them are one file (another spelling, a link,
// a path through another directory), and a failure of any of them is
// remembered, so that the run can end as a failure however many outputs it
// writes on its way.
#include <string>
#include <vector>

struct OutputClaim {
  std::string name;
  std::string role;   // what it is to the run: "the listing", "the picture"
  std::string place;  // the file the name leads to, links followed, as an absolute path
};

class OutputRegister {
 public:
  // Claims `name` for `role`; nullptr when no output of the run claimed the
  // same file before, else that earlier claim (and `name` is not entered).
  const OutputClaim* claim(const std::string& name, const std::string& role);
  // An output that could not be written whole.
  void noteFailure() { failed_ = true; }
  bool anyFailed() const { return failed_; }
  void clear() {
    claims_.clear();
    failed_ = false;
  }

 private:
  std::vector<OutputClaim> claims_;
  bool failed_ = false;
};
