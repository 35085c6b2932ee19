// The page of a real program, the cbios main ROM with /t /x /c: valid, every
// link resolved, at most four times the listing's size, the listing itself
// unchanged; and in headless Chromium it renders the map and the first
// rows, and following the link of a CALL operand lands on the routine's
// label.
#include <chrono>
#include <sstream>

#include "e2e_support.h"
#include "support/html_checks.h"

namespace {
namespace fs = std::filesystem;

const char* const CBIOS_ROM = "/usr/share/cbios/cbios_main_msx1.rom";
// A browser run that takes longer than this has hung; rendering the page
// takes a few seconds.
const char* const BROWSER_TIMEOUT = "timeout -k 5 60 ";
const char* const CHROMIUM = "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars ";

class CbiosPage : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir;
    fs::copy_file(CBIOS_ROM, dir_->path() / "cbios.rom");
    fs::create_directories(dir_->path() / "plain");
    fs::copy_file(CBIOS_ROM, dir_->path() / "plain" / "cbios.rom");
    run_ = runTorvdis(dir_->path(), {"cbios.rom", "/adr", "0", "/t", "/x", "/c", "/html"});
    plainRun_ = runTorvdis(dir_->path() / "plain", {"cbios.rom", "/adr", "0", "/t", "/x", "/c"});
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static ScratchDir* dir_;
  static RunResult run_;
  static RunResult plainRun_;
};
ScratchDir* CbiosPage::dir_ = nullptr;
RunResult CbiosPage::run_;
RunResult CbiosPage::plainRun_;

TEST_F(CbiosPage, ValidLinkedSmallAndTheListingUnchanged) {
  ASSERT_EQ(run_.status, 0) << run_.output;
  EXPECT_NE(run_.output.find("HTML File Created.\n"), std::string::npos) << run_.output;
  const std::string page = dir_->read("cbios.html");
  const std::string listing = dir_->read("cbios.lst");
  EXPECT_EQ(listing, dir_->read("plain/cbios.lst"));
  EXPECT_EQ(html_checks::tidyReport(dir_->path() / "cbios.html"), "");
  EXPECT_GT(html_checks::internalLinkCount(page), 3000u);
  EXPECT_EQ(html_checks::unresolvedLinks(page), std::vector<std::string>{});
  EXPECT_EQ(html_checks::duplicateIds(page), std::vector<std::string>{});
  EXPECT_EQ(html_checks::externalReferences(page), std::vector<std::string>{});
  EXPECT_LE(page.size(), 4 * listing.size());
  // The trace found entries beyond direct flow; the map marks them.
  EXPECT_NE(page.find("entries found beyond direct flow"), std::string::npos);
}

// The screenshot shows the map (its code colour) at the top and rows of
// the listing below it.
TEST_F(CbiosPage, ChromiumRendersTheMapAndTheFirstRows) {
  ASSERT_EQ(run_.status, 0) << run_.output;
  const auto started = std::chrono::steady_clock::now();
  const RunResult shot = runShell(dir_->path(), std::string(BROWSER_TIMEOUT) + CHROMIUM +
                                                    "--window-size=1280,1024 --screenshot=shot.png file://" +
                                                    (dir_->path() / "cbios.html").string());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  RecordProperty("chromium_screenshot_seconds", std::to_string(seconds));
  ASSERT_EQ(shot.status, 0) << shot.output;
  ASSERT_TRUE(dir_->exists("shot.png"));
  // Colours of the top part (header and map) and of the part below the map.
  const auto histogram = [&](const std::string& crop) {
    return runShell(dir_->path(), "convert shot.png -crop " + crop + " +repage -format %c histogram:info:-").output;
  };
  const std::string top = histogram("1280x560+0+0");
  EXPECT_NE(top.find("#3B6FB6"), std::string::npos) << "no code colour in the map";
  EXPECT_NE(top.find("#9E9E9E"), std::string::npos) << "no byte colour in the map";
  const std::string below = histogram("1280x300+0+700");
  std::istringstream lines(below);
  std::string line;
  std::size_t colours = 0;
  while (std::getline(lines, line)) ++colours;
  EXPECT_GT(colours, 20u) << "the rows below the map look empty:\n" << below;
}

// A page of the test's own, not the product's, looks into the listing in a
// frame opened at the fragment of a CALL operand's link and reports which
// element is the target and where it stands.
TEST_F(CbiosPage, FollowingACallLinkLandsOnTheRoutinesLabel) {
  ASSERT_EQ(run_.status, 0) << run_.output;
  const std::string page = dir_->read("cbios.html");
  const std::string call = "<td>CALL<td><a href=\"#";
  const std::size_t at = page.find(call);
  ASSERT_NE(at, std::string::npos);
  const std::size_t from = at + call.size();
  const std::string label = page.substr(from, page.find('"', from) - from);
  // The CALL's own bytes name the routine's address: CD low high.
  const std::size_t bytes = page.rfind("<td>CD", at);
  ASSERT_NE(bytes, std::string::npos);
  const std::string target = page.substr(bytes + 8, 2) + page.substr(bytes + 6, 2);

  dir_->write("follow.html",
              "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>follow</title></head><body>"
              "<iframe id=\"f\" src=\"cbios.html#" + label + "\" width=\"1000\" height=\"700\"></iframe>"
              "<pre id=\"out\">pending</pre><script>"
              "document.getElementById('f').addEventListener('load', function () {"
              "  var d = this.contentDocument, out = document.getElementById('out');"
              "  var t = d && d.querySelector(':target');"
              "  out.textContent = t ? ['target', t.id, t.textContent.trim(), t.parentElement.cells[0].textContent.trim(),"
              "    Math.round(t.getBoundingClientRect().top)].join('|') : 'no target';"
              "});</script></body></html>");
  const RunResult dom = runShell(dir_->path(), std::string(BROWSER_TIMEOUT) + CHROMIUM +
                                                   "--allow-file-access-from-files --dump-dom file://" +
                                                   (dir_->path() / "follow.html").string());
  ASSERT_EQ(dom.status, 0) << dom.output;
  const std::string lead = "<pre id=\"out\">";
  const std::size_t out = dom.output.find(lead);
  ASSERT_NE(out, std::string::npos) << dom.output;
  const std::string report = dom.output.substr(out + lead.size(), dom.output.find("</pre>", out) - out - lead.size());
  std::vector<std::string> fields;
  std::istringstream parts(report);
  for (std::string field; std::getline(parts, field, '|');) fields.push_back(field);
  ASSERT_EQ(fields.size(), 5u) << report;
  EXPECT_EQ(fields[1], label);
  EXPECT_EQ(fields[2], label + ":");
  EXPECT_EQ(fields[3], target);
  // Scrolled to: the label stands at the top of the frame.
  const int top = std::stoi(fields[4]);
  EXPECT_GE(top, 0);
  EXPECT_LT(top, 40);
}
}  // namespace
