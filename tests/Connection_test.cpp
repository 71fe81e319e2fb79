// The whole program's connection to its news server: start-up against INN and against nothing,
// "(Re)Connect" while the start-up job runs, the server dialog's retry, and QUIT at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandCodes.h"
#include "app/OrvikWin.h"
#include "config/SettingsFile.h"
#include "tests/support/InnServer.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"
#include "tests/support/UnansweringPort.h"

namespace {

using namespace std::chrono_literals;

// Runs `action` on the program's main window with the window locked.
bool WithMainWindow(const std::function<void(OrvikWin*)>& action) {
  OrvikWin* found = nullptr;
  {
    auto registry = BLooper::LockRegistry();
    for (BLooper* looper : BLooper::AllLoopers()) {
      if ((found = dynamic_cast<OrvikWin*>(looper)) != nullptr) break;
    }
  }
  if (found == nullptr || !found->Lock()) return false;
  action(found);
  found->Unlock();
  return true;
}

// Posts `command` to the program's main window, as its controls would.
bool PostToMainWindow(uint32_t command) {
  auto registry = BLooper::LockRegistry();
  for (BLooper* looper : BLooper::AllLoopers()) {
    if (auto* window = dynamic_cast<OrvikWin*>(looper)) return window->PostMessage(command) == B_OK;
  }
  return false;
}

// `steps`, then what a server says to the start-up job.
std::vector<ScriptStep> StartupConversation(std::vector<ScriptStep> steps,
                                            const std::string& greeting) {
  for (const ScriptStep& step : script::ProgramStartup(greeting)) steps.push_back(step);
  return steps;
}

// The start-up, then a header fetch of misc.test whose overview answer stops after its first
// line: the server says nothing more for a minute.
std::vector<ScriptStep> FetchGoneSilent() {
  std::vector<ScriptStep> steps = StartupConversation({}, "200 ready");
  for (ScriptStep step : {script::Expect("GROUP misc.test", 20s),
                          script::SendLine("211 3 1 3 misc.test"), script::Expect("XOVER 1-3"),
                          script::Send("224 overview follows\r\n1\tone\ta@x\td\t<1@x>"),
                          script::Silence(60s)}) {
    steps.push_back(step);
  }
  return steps;
}

class ConnectionScenario : public ::testing::Test {
 protected:
  // Starts the program on `server` and its header fetch of misc.test, and returns while the
  // overview is being answered; the driver's waits are cut short meanwhile.
  void StartFetch(ScriptedServer& server) {
    UseSettings(server.Address());
    program_.WriteDataFile("Subscribed", "1\nmisc.test y\nQX00.ngf\n");
    ASSERT_TRUE(program_.Start());
    ASSERT_TRUE(WithMainWindow([](OrvikWin* window) { window->RBGroupWin(); }));
    EXPECT_EQ(program_.Run("select Orvik \"Subscribed Groups\" 0\n"), "ok\n");
    program_.Driver().waitLimit = 100'000;  // do not wait for the fetch to end
    program_.Run("click Orvik MgButton\n");
    ASSERT_TRUE(server.WaitForLines(5, 10s));  // the XOVER is being answered
  }
  void UseSettings(const std::string& server) {
    SettingsRecord settings;
    settings.NewsServer = server;
    settings.NewGroupFetch = 3;  // a first fetch takes everything without asking
    program_.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
  }
  // Whether the main window's control `name` is enabled (false when it is missing).
  bool Enabled(const std::string& name) {
    auto window = program_.Display().FindWindow("Orvik");
    if (!window || !window->root) return false;
    const display::ControlState* control = display::FindControl(*window->root, name);
    return control != nullptr && control->enabled;
  }
  // `lines` appear in the status history in this order.
  void ExpectInOrder(const std::vector<std::string>& lines) {
    int at = 0;
    for (const std::string& line : lines) {
      int found = status_.Find(line, at);
      ASSERT_GE(found, 0) << "missing \"" << line << "\" in\n" << status_.Text();
      at = found + 1;
    }
  }

  ProgramHarness program_;
  StatusHistory status_{program_.Display()};
};

TEST_F(ConnectionScenario, StartupAgainstInnConnectsAndEnablesTheButtons) {
  StartInn();
  UseSettings("127.0.0.1");
  ASSERT_TRUE(program_.Start());
  ExpectInOrder({"i: Orvik 1.0b Initialising.", "i: Network - Ready", "s< 200: Can Post",
                 "c> MODE READER", "s< 200: Can Post"});
  EXPECT_FALSE(status_.Contains("i: No Network.")) << status_.Text();
  // The start-up job has ended: its buttons are back and the menus work.
  EXPECT_TRUE(Enabled("MgButton"));
  EXPECT_TRUE(Enabled("NArt_butn"));
  EXPECT_EQ(program_.Run("menu Orvik Config \"Server and Auth.\"\nclick Config CButton\n"),
            "ok\nok\n");
  EXPECT_TRUE(program_.Quit());
  EXPECT_TRUE(status_.Contains("c> QUIT")) << status_.Text();
  EXPECT_TRUE(status_.Contains("s< 205: Bye.")) << status_.Text();
}

// Nothing listens: the program says so and stays usable; the server dialog retries when applied.
TEST_F(ConnectionScenario, ClosedPortIsNoNetworkAndApplyRetries) {
  UseSettings("127.0.0.1:1");
  ASSERT_TRUE(program_.Start());
  // The line above "No Network." says why.
  ExpectInOrder({"i: Orvik 1.0b Initialising.", "i: Connection refused by 127.0.0.1 port 1.",
                 "i: No Network."});
  EXPECT_TRUE(Enabled("MgButton"));

  std::string out = program_.Run(
      "menu Orvik Config \"Server and Auth.\"\n"
      "type Config INewsServer 127.0.0.1:2\n"
      "click Config AButton\n" +
      WaitLine(10));
  EXPECT_EQ(out, "ok\nok\nok\nok\n");
  int retry = status_.Find("i: Rechecking Network.");
  ASSERT_GE(retry, 0) << status_.Text();
  EXPECT_EQ(status_.Find("i: Connection refused by 127.0.0.1 port 2.", retry), retry + 1)
      << status_.Text();
  EXPECT_EQ(status_.Find("i: No Network.", retry), retry + 2) << status_.Text();
  EXPECT_EQ(program_.Display().FindWindow("Config"), nullptr);
  EXPECT_NE(program_.ReadDataFile(".orvikConfig").find("127.0.0.1:2\n"), std::string::npos);

  // Quitting while not connected sends nothing.
  EXPECT_TRUE(program_.Quit());
  EXPECT_FALSE(status_.Contains("c> QUIT")) << status_.Text();
}

// Applying the dialog while disconnected and the server now answering: the retry connects and
// starts the whole start-up job, which makes its own connection.
TEST_F(ConnectionScenario, ApplyWhileDisconnectedStartsTheJobWhenTheServerAnswers) {
  ScriptedServer server(StartupConversation({script::Accept()}, "200 news.example.com ready"));
  ASSERT_TRUE(server.Listening());
  ASSERT_TRUE(program_.Start());  // no settings: no server named
  ExpectInOrder({"i: No Network."});

  program_.Run("menu Orvik Config \"Server and Auth.\"\ntype Config INewsServer " +
               server.Address() + "\nclick Config AButton\n" + WaitLine(10));
  ExpectInOrder({"i: Rechecking Network.", "i: Network - Ready", "i: Network - Ready",
                 "s< 200: Can Post", "c> MODE READER", "s< 200: Can Post"});
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_EQ(server.Connections(), 2);
  ASSERT_EQ(server.Lines().size(), 3u);
  EXPECT_EQ(server.Lines()[1], "LIST");
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_TRUE(program_.Quit());
}

// Applying another server while connected once kept talking to the old one. The old
// connection is closed and the start-up job runs on the new server.
TEST_F(ConnectionScenario, ApplyingAnotherServerWhileConnectedMovesToIt) {
  ScriptedServer first(StartupConversation({}, "200 first ready"));
  // The first server's group list is not taken for the second's: the second is asked for its
  // whole list, then for new groups.
  ScriptedServer second({script::Accept(), script::SendLine("200 second ready"),
                         script::Expect("MODE READER"), script::SendLine("200 ok"),
                         script::Expect("LIST"),
                         script::Send("215 list follows\r\nsecond.only 0000000010 0000000001 y\r\n"
                                      ".\r\n"),
                         script::Expect("NEWGROUPS *"),
                         script::Send("231 new groups follow\r\n.\r\n")});
  ASSERT_TRUE(second.Listening());
  UseSettings(first.Address());
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(first.WaitDone(10s));
  ASSERT_EQ(first.Connections(), 1);

  program_.Run("menu Orvik Config \"Server and Auth.\"\ntype Config INewsServer " +
               second.Address() + "\nclick Config AButton\n" + WaitLine(10));
  EXPECT_TRUE(second.WaitDone(10s)) << status_.Text();
  EXPECT_GE(second.Connections(), 1);
  ASSERT_FALSE(second.Lines().empty()) << status_.Text();
  EXPECT_EQ(second.Lines().front(), "MODE READER");
  EXPECT_EQ(first.Connections(), 1) << "nothing more went to the old server";
  EXPECT_TRUE(second.Errors().empty()) << second.Errors().front();
  EXPECT_EQ(program_.Display().FindWindow("Config"), nullptr);
  const std::string list = program_.ReadDataFile("NewsGroups");
  EXPECT_NE(list.find("\nsecond.only y\n"), std::string::npos) << list;
  EXPECT_EQ(list.find("misc.test"), std::string::npos) << list;
  EXPECT_TRUE(program_.Quit());
}

// The group list belongs to the server it came from. Applying the same server, however it is
// written, keeps it; applying another one drops it (with the new groups), so that the next
// start-up job fetches the new server's list.
TEST_F(ConnectionScenario, ApplyingAnotherServerDropsTheOldServersGroupList) {
  UseSettings("127.0.0.1:1");
  const std::string list = "250101 120000\nmisc.test y\n1 Groups listed.";
  program_.WriteDataFile("NewsGroups", list);
  program_.WriteDataFile("LatestGroups", "250101 120000\n0 Groups listed.\n");
  ASSERT_TRUE(program_.Start());
  auto apply = [this](const std::string& server) {
    return program_.Run("menu Orvik Config \"Server and Auth.\"\ntype Config INewsServer " +
                        server + "\nclick Config AButton\n" + WaitLine(10));
  };
  EXPECT_EQ(apply("127.0.0.1:1"), "ok\nok\nok\nok\n");
  EXPECT_EQ(program_.ReadDataFile("NewsGroups"), list);
  EXPECT_EQ(apply("nntp://127.0.0.1:1"), "ok\nok\nok\nok\n");
  EXPECT_EQ(program_.ReadDataFile("NewsGroups"), list);
  EXPECT_FALSE(program_.ReadDataFile("LatestGroups").empty());

  EXPECT_EQ(apply("127.0.0.1:2"), "ok\nok\nok\nok\n");
  EXPECT_EQ(program_.ReadDataFile("NewsGroups"), "");
  EXPECT_EQ(program_.ReadDataFile("LatestGroups"), "");
  EXPECT_NE(program_.ReadDataFile(".orvikConfig").find("127.0.0.1:2\n"), std::string::npos);
  EXPECT_TRUE(program_.Quit());
}

// A server field that names no server is refused: the dialog stays open with the focus on the
// field, the panel says why, and nothing is stored.
TEST_F(ConnectionScenario, AServerFieldThatNamesNoServerIsRefused) {
  UseSettings("127.0.0.1:1");
  ASSERT_TRUE(program_.Start());
  const std::string stored = program_.ReadDataFile(".orvikConfig");
  struct Case {
    const char* field;
    const char* reason;
  };
  for (const Case& c : {Case{"\"\"", "i: Enter the news server's name."},
                        Case{":99999", "i: Enter the news server's name before the port."},
                        Case{":abc", "i: Enter the news server's name before the port."},
                        Case{"news.example.com:70000",
                             "i: The port must be a number from 1 to 65535."}}) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(program_.Run("menu Orvik Config \"Server and Auth.\"\ntype Config INewsServer " +
                           std::string(c.field) + "\nfocus Config IAuth\nclick Config AButton\n"),
              "ok\nok\nok\nok\n");
    EXPECT_TRUE(status_.WaitFor(c.reason, 10s)) << status_.Text();
    auto dialog = program_.Display().FindWindow("Config");
    ASSERT_NE(dialog, nullptr);
    const display::ControlState* field = display::FindControl(*dialog->root, "INewsServer");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(dialog->focusId, field->id);
    EXPECT_EQ(program_.Run("click Config CButton\n"), "ok\n");
  }
  EXPECT_EQ(program_.ReadDataFile(".orvikConfig"), stored);
  EXPECT_TRUE(program_.Quit());
}

// "(Re)Connect" while the start-up job waits for a slow greeting is refused; afterwards it
// reconnects.
TEST_F(ConnectionScenario, ReconnectDuringTheStartupJobIsLockedOut) {
  std::vector<ScriptStep> steps =
      StartupConversation({script::Silence(Scaled(1500ms))}, "200 slow server");
  for (ScriptStep step : {script::Accept(), script::SendLine("200 again"),
                          script::Expect("MODE READER"), script::SendLine("200 ok")}) {
    steps.push_back(step);
  }
  ScriptedServer server(steps);
  ASSERT_TRUE(server.Listening());
  UseSettings(server.Address());
  program_.Driver().waitLimit = 100'000;  // do not wait for the job to end
  program_.Run("start\n");
  for (int i = 0; i < 200 && !program_.Display().FindWindow("Orvik"); ++i) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(status_.WaitFor("i: Network - Ready", 5s)) << status_.Text();
  // The job holds the controls that would start another network job.
  EXPECT_FALSE(Enabled("MgButton"));
  EXPECT_FALSE(Enabled("NArt_butn"));
  EXPECT_EQ(program_.Run("menu Orvik Ctrl \"(Re)Connect\"\n"),
            "error: menu item \"(Re)Connect\" is disabled\n");
  EXPECT_EQ(program_.Run("key Orvik C\n"), "ok\n");  // the shortcut is off with its menu
  EXPECT_FALSE(status_.Contains("i: Connect currently lockedout"));
  // Anything that still sends the command meanwhile is refused.
  ASSERT_TRUE(PostToMainWindow(kMcrq));
  EXPECT_TRUE(status_.WaitFor("i: Connect currently lockedout", 5s)) << status_.Text();

  program_.Driver().waitLimit = 10'000'000 * TestTimeScale();
  EXPECT_EQ(program_.Run(WaitLine(10)), "ok\n");
  EXPECT_TRUE(Enabled("MgButton"));
  EXPECT_EQ(program_.Run("menu Orvik Ctrl \"(Re)Connect\"\n" + WaitLine(10)), "ok\nok\n");
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_EQ(server.Connections(), 2);
  std::vector<std::string> lines = server.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "LIST");
  EXPECT_EQ(lines[3], "MODE READER");  // the reconnection selects no group: none was chosen
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_TRUE(program_.Quit());
}

// Update Group holds the controls that start network jobs until the fetch has ended, and
// "(Re)Connect" meanwhile is refused.
TEST_F(ConnectionScenario, UpdateGroupLocksOutUntilTheFetchEnds) {
  std::vector<ScriptStep> steps = StartupConversation({}, "200 ready");
  for (ScriptStep step : {script::Expect("GROUP misc.test", 20s), script::Silence(Scaled(1500ms)),
                          script::SendLine("411 no such group")}) {
    steps.push_back(step);
  }
  ScriptedServer server(steps);
  UseSettings(server.Address());
  program_.WriteDataFile("Subscribed", "1\nmisc.test y\nQX00.ngf\n");
  ASSERT_TRUE(program_.Start());
  // The subscribed list, filled from the Subscribed file.
  ASSERT_TRUE(WithMainWindow([](OrvikWin* window) { window->RBGroupWin(); }));
  EXPECT_EQ(program_.Run("select Orvik \"Subscribed Groups\" 0\n"), "ok\n");
  ASSERT_TRUE(Enabled("MgButton"));

  program_.Driver().waitLimit = 100'000;  // do not wait for the fetch to end
  program_.Run("click Orvik MgButton\n");
  for (const char* control : {"MgButton", "NArt_butn", "Unread"}) {
    EXPECT_FALSE(Enabled(control)) << control;
  }
  EXPECT_EQ(program_.Run("menu Orvik Ctrl \"(Re)Connect\"\n"), "ok\n");
  EXPECT_TRUE(status_.WaitFor("i: Connect currently lockedout", 5s)) << status_.Text();

  program_.Driver().waitLimit = 10'000'000 * TestTimeScale();
  EXPECT_EQ(program_.Run(WaitLine(10)), "ok\n");
  for (const char* control : {"MgButton", "NArt_butn", "Unread"}) {
    EXPECT_TRUE(Enabled(control)) << control;
  }
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_EQ(server.Connections(), 1);  // the refused reconnection made none
  EXPECT_TRUE(program_.Quit());
}

// A job waiting on a server that went silent once kept the program from quitting for minutes;
// quitting now ends the job, keeps the group file whole and ends the program.
TEST_F(ConnectionScenario, QuittingDuringAFetchFromASilentServerEndsTheJob) {
  ScriptedServer server(FetchGoneSilent());
  ASSERT_NO_FATAL_FAILURE(StartFetch(server));
  // Quitting asks first; the answer is given ahead.
  EXPECT_EQ(program_.Run("alert \"Stop and quit\"\n"), "ok\n");
  EXPECT_TRUE(program_.Quit()) << status_.Text();
  const std::string file = program_.ReadDataFile("QX00.ngf");
  ASSERT_GE(file.size(), 14u);
  EXPECT_EQ(file[13], '\n');
  EXPECT_EQ(std::count(file.begin() + 14, file.end(), '\n') % 6, 0) << file;
}

// Quitting while the start-up job connects to a server that does not answer (the TCP
// handshake never completes, or the server takes the connection and never greets) once waited
// out the connect limit and more; the connection being made is now called off, the job ends
// and the program with it.
TEST_F(ConnectionScenario, QuittingWhileTheStartupJobConnectsEndsTheProgram) {
  UnansweringPort unanswering;
  ASSERT_NE(unanswering.Port(), 0);
  ScriptedServer neverGreets({script::Silence(60s)});
  ASSERT_TRUE(neverGreets.Listening());
  struct Case {
    const char* name;
    std::string server;
    const ScriptedServer* accepting;  // the server whose connection shows the job has reached it
  };
  const std::vector<Case> cases = {
      {"handshake never completes", "127.0.0.1:" + std::to_string(unanswering.Port()), nullptr},
      {"never greets", neverGreets.Address(), &neverGreets},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramHarness program;
    StatusHistory status(program.Display());
    SettingsRecord settings;
    settings.NewsServer = c.server;
    program.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
    program.Driver().waitLimit = 500'000;  // the start-up job does not end on its own soon
    EXPECT_EQ(program.Run("start\n"), "ok\n");
    for (int i = 0; i < 200 && c.accepting != nullptr && c.accepting->Connections() == 0; ++i) {
      std::this_thread::sleep_for(50ms);
    }
    if (c.accepting != nullptr) ASSERT_EQ(c.accepting->Connections(), 1);
    // Quitting asks first; the answer is given ahead.
    EXPECT_EQ(program.Run("alert \"Stop and quit\"\n"), "ok\n");
    EXPECT_TRUE(program.Quit()) << status.Text();
  }
}

// Closing the main window during a fetch was once silently ignored. It now says why on the
// status panel and asks; "Keep fetching" leaves the fetch and the window as they were, and
// closing again asks again. The question does not hold the window: the job could still finish.
TEST_F(ConnectionScenario, ClosingDuringAFetchAsksAndKeepsFetchingUntilTold) {
  ScriptedServer server(FetchGoneSilent());
  ASSERT_NO_FATAL_FAILURE(StartFetch(server));

  const std::string question =
      "alert \"Quit Orvik\" text=\"A network job is running. Stop the fetch and quit?\" "
      "buttons=\"Keep fetching\",\"Stop and quit\"";
  EXPECT_EQ(program_.Run("close Orvik\n"), "ok\n");
  ASSERT_TRUE(status_.WaitFor("i: A network job is running: Orvik quits when it ends.", 10s))
      << status_.Text();
  EXPECT_EQ(program_.Run("alerts\n"), question + " waiting\nok\n");
  // Asked while it waits, the question is not put twice.
  EXPECT_EQ(program_.Run("close Orvik\nalerts\n"), "ok\n" + question + " waiting\nok\n");
  // The window's thread is free meanwhile: it still answers a command.
  EXPECT_EQ(program_.Run("select Orvik \"Subscribed Groups\" 0\n"), "ok\n");

  EXPECT_EQ(program_.Run("alert \"Keep fetching\"\n"), "ok\n");
  ASSERT_TRUE(status_.WaitFor("i: The fetch goes on.", 10s)) << status_.Text();
  EXPECT_TRUE(program_.Running());
  EXPECT_NE(program_.Display().FindWindow("Orvik"), nullptr);
  EXPECT_FALSE(Enabled("MgButton")) << "the fetch still runs";

  EXPECT_EQ(program_.Run("close Orvik\n"), "ok\n");
  program_.Driver().waitLimit = 10'000'000 * TestTimeScale();
  EXPECT_EQ(program_.Run("alert \"Stop and quit\"\n"), "ok\n");
  for (int i = 0; i < 200 * TestTimeScale() && program_.Running(); ++i) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_FALSE(program_.Running()) << status_.Text();
  const std::string file = program_.ReadDataFile("QX00.ngf");
  ASSERT_GE(file.size(), 14u);
  EXPECT_EQ(std::count(file.begin() + 14, file.end(), '\n') % 6, 0) << file;
}

// A server that dropped the connection while the program sat idle: the next "Update Group"
// (whose first commands go out together) finds it gone and makes a new one, as a command
// without an answer does; the update after that brings the new article.
TEST_F(ConnectionScenario, UpdateAfterTheServerDroppedTheIdleConnectionReconnects) {
  std::vector<ScriptStep> steps = StartupConversation({}, "200 ready");
  for (ScriptStep step :
       {script::Expect("GROUP misc.test", 20s), script::SendLine("211 2 1 2 misc.test"),
        script::Expect("XOVER 1-2"),
        script::Send("224 ok\r\n1\tone\ta@x\td\t<1@x>\t\t1\t1\r\n"
                     "2\ttwo\ta@x\td\t<2@x>\t\t1\t1\r\n.\r\n"),
        script::Close(), script::Accept(20s), script::SendLine("200 again"),
        script::Expect("MODE READER", 20s), script::SendLine("200 ok"),
        script::Expect("GROUP misc.test", 20s), script::Expect("STAT 2"),
        script::SendLine("211 3 1 3 misc.test"), script::Expect("XOVER 3-4"),
        script::SendLine("223 2 <2@x>"),
        script::Send("224 ok\r\n3\tthree\ta@x\td\t<3@x>\t<2@x>\t1\t1\r\n.\r\n")}) {
    steps.push_back(step);
  }
  ScriptedServer server(steps);
  ASSERT_TRUE(server.Listening());
  UseSettings(server.Address());
  program_.WriteDataFile("Subscribed", "1\nmisc.test y\nQX00.ngf\n");
  ASSERT_TRUE(program_.Start());
  const std::string update = "menu Orvik Group \"Update Group\"\n" + WaitLine(60);
  std::string out = program_.Run(WaitLine(30) + "select Orvik \"Subscribed Groups\" 0\n" +
                                 WaitLine(30) + update + update);
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  EXPECT_TRUE(status_.Contains("s< No data returned Retrying..")) << status_.Text();
  out = program_.Run(update);
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  EXPECT_TRUE(server.WaitDone(Scaled(20s)));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front() << status_.Text();
  EXPECT_EQ(server.Connections(), 2);
  const std::string file = program_.ReadDataFile("QX00.ngf");
  EXPECT_NE(file.find("\nthree\n"), std::string::npos) << file;
  EXPECT_EQ(std::count(file.begin() + 14, file.end(), '\n'), 18) << file;
}

TEST_F(ConnectionScenario, QuittingSendsQuit) {
  std::vector<ScriptStep> steps = StartupConversation({}, "200 ready");
  steps.push_back(script::Expect("QUIT", 20s));
  steps.push_back(script::SendLine("205 bye"));
  ScriptedServer server(steps);
  UseSettings(server.Address());
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(program_.Quit());
  EXPECT_TRUE(server.WaitDone(5s));
  std::vector<std::string> lines = server.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "QUIT");
  EXPECT_EQ(lines.size(), 4u);  // MODE READER, LIST, NEWGROUPS, QUIT
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
}

}  // namespace
