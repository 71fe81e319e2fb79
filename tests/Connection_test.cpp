// The whole program's connection to its news server: start-up against INN and against nothing,
// "(Re)Connect" while the start-up job runs, the server dialog's retry, and QUIT at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandCodes.h"
#include "app/OrvikWin.h"
#include "config/SettingsFile.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/StatusHistory.h"

namespace {

using namespace std::chrono_literals;

// The test news server; ./test.sh installs it, so a server that cannot be started is a failure.
void StartInn() {
  int rc = std::system("timeout 150 " ORVIK_SOURCE_DIR
                       "/tests/support/inn/inn-start.sh >/dev/null 2>&1");
  ASSERT_EQ(rc, 0) << "tests/support/inn/inn-start.sh failed; is inn2 installed?";
}

const display::ControlState* Named(const display::ControlState& control, const std::string& name) {
  if (control.name == name) return &control;
  for (const auto& child : control.children) {
    if (const display::ControlState* found = Named(*child, name)) return found;
  }
  return nullptr;
}

// Posts `command` to the program's main window, as its controls would.
bool PostToMainWindow(uint32_t command) {
  auto registry = BLooper::LockRegistry();
  for (BLooper* looper : BLooper::AllLoopers()) {
    if (auto* window = dynamic_cast<OrvikWin*>(looper)) return window->PostMessage(command) == B_OK;
  }
  return false;
}

class ConnectionScenario : public ::testing::Test {
 protected:
  void UseSettings(const std::string& server) {
    SettingsRecord settings;
    settings.NewsServer = server;
    program_.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
  }
  // Whether the main window's control `name` is enabled (false when it is missing).
  bool Enabled(const std::string& name) {
    auto window = program_.Display().FindWindow("Orvik");
    if (!window || !window->root) return false;
    const display::ControlState* control = Named(*window->root, name);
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
  ExpectInOrder({"i: Orvik 1.0b Initialising.", "i: No Network."});
  EXPECT_TRUE(Enabled("MgButton"));

  std::string out = program_.Run(
      "menu Orvik Config \"Server and Auth.\"\n"
      "type Config INewsServer 127.0.0.1:2\n"
      "click Config AButton\n"
      "wait 10\n");
  EXPECT_EQ(out, "ok\nok\nok\nok\n");
  int retry = status_.Find("i: Rechecking Network.");
  ASSERT_GE(retry, 0) << status_.Text();
  EXPECT_EQ(status_.Find("i: No Network.", retry), retry + 1) << status_.Text();
  EXPECT_EQ(program_.Display().FindWindow("Config"), nullptr);
  EXPECT_NE(program_.ReadDataFile(".orvikConfig").find("127.0.0.1:2\n"), std::string::npos);

  // Quitting while not connected sends nothing.
  EXPECT_TRUE(program_.Quit());
  EXPECT_FALSE(status_.Contains("c> QUIT")) << status_.Text();
}

// Applying the dialog while disconnected and the server now answering: the retry connects and
// starts the whole start-up job, which makes its own connection.
TEST_F(ConnectionScenario, ApplyWhileDisconnectedStartsTheJobWhenTheServerAnswers) {
  ScriptedServer server({script::Accept(), script::SendLine("200 news.example.com ready"),
                         script::Expect("MODE READER"), script::SendLine("200 ok")});
  ASSERT_TRUE(server.Listening());
  ASSERT_TRUE(program_.Start());  // no settings: no server named
  ExpectInOrder({"i: No Network."});

  program_.Run("menu Orvik Config \"Server and Auth.\"\ntype Config INewsServer " +
               server.Address() + "\nclick Config AButton\nwait 10\n");
  ExpectInOrder({"i: Rechecking Network.", "i: Network - Ready", "i: Network - Ready",
                 "s< 200: Can Post", "c> MODE READER", "s< 200: Can Post"});
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_EQ(server.Connections(), 2);
  EXPECT_EQ(server.Lines(), std::vector<std::string>{"MODE READER"});
}

// "(Re)Connect" while the start-up job waits for a slow greeting is refused; afterwards it
// reconnects.
TEST_F(ConnectionScenario, ReconnectDuringTheStartupJobIsLockedOut) {
  ScriptedServer server({script::Silence(1500ms), script::SendLine("200 slow server"),
                         script::Expect("MODE READER"), script::SendLine("200 ok"),
                         script::Accept(), script::SendLine("200 again"),
                         script::Expect("MODE READER"), script::SendLine("200 ok")});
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

  program_.Driver().waitLimit = 10'000'000;
  EXPECT_EQ(program_.Run("wait 10\n"), "ok\n");
  EXPECT_TRUE(Enabled("MgButton"));
  EXPECT_EQ(program_.Run("menu Orvik Ctrl \"(Re)Connect\"\nwait 10\n"), "ok\nok\n");
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_EQ(server.Connections(), 2);
  EXPECT_EQ(server.Lines(), (std::vector<std::string>{"MODE READER", "MODE READER"}));
}

TEST_F(ConnectionScenario, QuittingSendsQuit) {
  ScriptedServer server({script::SendLine("200 ready"), script::Expect("MODE READER"),
                         script::SendLine("200 ok"), script::Expect("QUIT", 20s),
                         script::SendLine("205 bye")});
  UseSettings(server.Address());
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(program_.Quit());
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_EQ(server.Lines(), (std::vector<std::string>{"MODE READER", "QUIT"}));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
}

}  // namespace
