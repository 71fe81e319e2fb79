// Find in group through the whole program: "Find in Group" opens the find window only while a
// group is selected; Find selects the first thread whose subject holds the text, Find Next goes
// on and ends with no selection, and in one thread's article list the subjects are searched.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/GroupFiles.h"
#include "tests/support/ProgramHarness.h"

namespace {

class FindScenario : public ::testing::Test {
 protected:
  std::string Out(const std::string& lines) {
    std::string out = program_.Run(lines);
    EXPECT_EQ(out.find("error"), std::string::npos) << lines << out;
    return out;
  }
  // The thread list's line of `print Orvik`.
  std::string ThreadListLine() {
    const std::string out = Out("print Orvik\n");
    const size_t at = out.find("list \"Thread View\"");
    return at == std::string::npos ? out : out.substr(at, out.find('\n', at) - at);
  }
  ProgramHarness program_;
};

TEST_F(FindScenario, FindAndFindNextOverThreadsAndArticles) {
  program_.WriteDataFile("Subscribed", "1\ncomp.os y\nQX00.ngf\n");
  program_.WriteDataFile(
      "QX00.ngf", GroupFileText({
                      {"Linux kernels", "ann@x", "1 Jan", "<a@x>", "1", "0"},
                      {"Hurd news", "bob@x", "1 Jan", "<b@x>", "1", "0"},
                      {"Re: Linux kernels", "cy@x", "2 Jan", "<c@x>", "1", "<a@x>"},
                      {"BSD ports", "di@x", "2 Jan", "<d@x>", "1", "0"},
                      {"Re: Linux kernels and BSD", "eve@x", "3 Jan", "<e@x>", "1", "<a@x> <c@x>"},
                  }));
  ASSERT_TRUE(program_.Start());
  // No group selected: no window.
  Out("menu Orvik Group \"Find in Group\"\n");
  EXPECT_EQ(Out("windows\n").find("window \"User\""), std::string::npos);

  Out("select Orvik \"Subscribed Groups\" 0\nmenu Orvik Group \"Find in Group\"\n");
  ASSERT_NE(Out("windows\n").find("window \"User\""), std::string::npos);
  // Three threads; an empty pattern selects the first row.
  Out("click User AButton\n");
  EXPECT_NE(ThreadListLine().find("selection=0"), std::string::npos) << ThreadListLine();
  Out("type User Find BSD\nclick User AButton\n");
  const std::string bsd = ThreadListLine();
  EXPECT_NE(bsd.find("selection=2"), std::string::npos) << bsd;
  // Nothing after it: Find Next leaves no selection, and Find starts at the top again.
  Out("click User BButton\n");
  EXPECT_NE(ThreadListLine().find("selection=none"), std::string::npos) << ThreadListLine();
  Out("type User Find linux\nclick User AButton\n");
  EXPECT_NE(ThreadListLine().find("selection=none"), std::string::npos) << ThreadListLine();

  // The article list of the first thread: its rows lead with depth markers.
  Out("click User CButton\nselect Orvik \"Thread View\" 0\ninvoke Orvik \"Thread View\" 0\n"
      "menu Orvik Group \"Find in Group\"\ntype User Find BSD\nclick User AButton\n");
  const std::string articles = ThreadListLine();
  EXPECT_NE(articles.find("rows=3 selection=2"), std::string::npos) << articles;
  Out("type User Find Linux\nclick User AButton\nclick User BButton\n");
  EXPECT_NE(ThreadListLine().find("selection=1"), std::string::npos) << ThreadListLine();
  Out("click User CButton\n");
  EXPECT_EQ(Out("windows\n").find("window \"User\""), std::string::npos);
}

}  // namespace
