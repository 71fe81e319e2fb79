// Groups made on the server after the group list was built, through the whole program: Refresh
// List in the groups control window asks for them with NEWGROUPS and shows them in the full
// list, refused while a network job runs; the new groups view subscribes one by a double-click;
// and Enter in a find field runs Find.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/OrvikWin.h"
#include "config/SettingsFile.h"
#include "tests/support/GroupFiles.h"
#include "tests/support/MainWindowAccess.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

class GroupsRefreshScenario : public ::testing::Test {
 protected:
  std::string Out(const std::string& lines) {
    std::string out = program_.Run(lines);
    EXPECT_EQ(out.find("error"), std::string::npos) << lines << out;
    return out;
  }
  // The line of `print WINDOW` for the control `name`, or all that was printed.
  std::string ControlLine(const std::string& window, const std::string& name) {
    const std::string out = Out("print " + window + "\n");
    const size_t at = out.find("\"" + name + "\"");
    return at == std::string::npos ? out : out.substr(at, out.find('\n', at) - at);
  }
  ProgramHarness program_;
};

TEST_F(GroupsRefreshScenario, RefreshListShowsANewGroupThatTheNewGroupsViewSubscribes) {
  // The start-up job finds no new groups; Refresh List, later, finds one.
  ScriptedServer server(
      {script::SendLine("200 news.example.com ready"), script::Expect("MODE READER"),
       script::SendLine("200 ok"), script::Expect("NEWGROUPS 260307 090500"),
       script::Send("231 new groups follow\r\n.\r\n"), script::Expect("NEWGROUPS *"),
       script::Send("231 new groups follow\r\n"
                    "alt.fresh 0000000010 0000000001 y\r\n.\r\n")});
  ASSERT_TRUE(server.Listening());
  SettingsRecord settings;
  settings.NewsServer = server.Address();
  settings.NewGroupFetch = 3;
  program_.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
  program_.WriteDataFile("NewsGroups", "260307 090500\nmisc.test y\n1 Groups listed.");
  StatusHistory status(program_.Display());
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(server.WaitForLines(2, 10s)) << status.Text();
  Out(WaitLine(10) + "menu Orvik Config \"Groups control\"\n" + WaitLine(30));
  EXPECT_NE(ControlLine("Config", "All Groups").find("rows=1 "), std::string::npos);

  // While a network job holds the connection the refresh is refused and asks nothing.
  OrvikWin* main = FindMainWindow();
  ASSERT_NE(main, nullptr);
  main->Session().jobs.Lockout = true;
  Out("click Config RButton\n" + WaitLine(10));
  main->Session().jobs.Lockout = false;
  EXPECT_NE(status.Text().find("Function locked out"), std::string::npos) << status.Text();
  EXPECT_EQ(server.Lines().size(), 2u);
  EXPECT_NE(ControlLine("Config", "RButton").find(" enabled"), std::string::npos);

  Out("click Config RButton\n" + WaitLine(10));
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_EQ(Out("rows Config \"All Groups\"\n"),
            "row 0: \"misc.test y  \"\nrow 1: \"alt.fresh y  \"\nok\n");
  EXPECT_NE(ControlLine("Config", "RButton").find(" enabled"), std::string::npos);
  const std::string list = program_.ReadDataFile("NewsGroups");
  EXPECT_NE(list.find("\nalt.fresh y\n2 Groups listed."), std::string::npos) << list;
  // Cancel leaves the Subscribed file as the window made it.
  Out("click Config CButton\n");
  EXPECT_EQ(program_.ReadDataFile("Subscribed"), "0\n");

  // The new groups view lists it above the trailer; the trailer row subscribes nothing.
  Out("menu Orvik Group \"Show New Groups\"\n");
  EXPECT_EQ(Out("rows NewGroups \"All Groups\"\n"),
            "row 0: \"alt.fresh y  \"\nrow 1: \"1 Groups listed.  \"\nok\n");
  Out("invoke NewGroups \"All Groups\" 1\n" + WaitLine(10));
  EXPECT_EQ(program_.ReadDataFile("Subscribed"), "0\n");
  Out("invoke NewGroups \"All Groups\" 0\n" + WaitLine(10));
  EXPECT_EQ(program_.ReadDataFile("Subscribed"), "1\nalt.fresh y\nQX00.ngf\n");
  EXPECT_EQ(Out("rows Orvik \"Subscribed Groups\"\n"), "row 0: \"alt.fresh   \"\nok\n");
  // Subscribing it again changes nothing.
  Out("select NewGroups \"All Groups\" 0\nclick NewGroups SButton\n" + WaitLine(10));
  EXPECT_EQ(program_.ReadDataFile("Subscribed"), "1\nalt.fresh y\nQX00.ngf\n");
}

// Enter in the find field of the groups control window and of the find window runs Find.
TEST_F(GroupsRefreshScenario, EnterInAFindFieldRunsFind) {
  program_.WriteDataFile("NewsGroups", "260307 090500\nmisc.test y\ncomp.os y\n2 Groups listed.");
  program_.WriteDataFile("Subscribed", "1\ncomp.os y\nQX00.ngf\n");
  program_.WriteDataFile("QX00.ngf", GroupFileText({
                                         {"Linux kernels", "ann@x", "1 Jan", "<a@x>", "1", "0"},
                                         {"BSD ports", "di@x", "2 Jan", "<d@x>", "1", "0"},
                                     }));
  ASSERT_TRUE(program_.Start());
  struct Case {
    const char* open;        // the commands that open the window
    const char* window;      // its title
    const char* field;       // its find field
    const char* query;       // typed into it; found in the second row only
    const char* listWindow;  // the window and list Find selects in
    const char* list;
  };
  const Case cases[] = {
      {"menu Orvik Config \"Groups control\"\n", "Config", "Findgroup", "os", "Config",
       "All Groups"},
      {"select Orvik \"Subscribed Groups\" 0\nmenu Orvik Group \"Find in Group\"\n", "User", "Find",
       "BSD", "Orvik", "Thread View"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    const std::string field = std::string(c.window) + " " + c.field;
    Out(c.open + WaitLine(30) + "type " + field + " " + c.query + "\nenter " + field + "\n" +
        WaitLine(10));
    const std::string line = ControlLine(c.listWindow, c.list);
    EXPECT_NE(line.find("rows=2 selection=1"), std::string::npos) << line;
  }
}

}  // namespace
