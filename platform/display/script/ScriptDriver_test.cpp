/*
 * Checks the script driver against a headless display: lines go in as a script would give them,
 * and the tests compare the text that comes back and the messages and window state the commands
 * leave behind. Argument splitting is tested alone. One fixture puts real windows on the display
 * and runs single lines through Execute; the other runs whole scripts through Run with hooks that
 * stand for a program. Both fixtures install their display as the global backend in SetUp and take
 * it away in TearDown, so windows and alerts have to be finished with before that point.
 */
#include "platform/display/script/ScriptDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>

#include "platform/app/AppDefs.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Button.h"
#include "platform/interface/HeadlessWindowTest.h"
#include "platform/interface/ListItem.h"
#include "platform/interface/ListView.h"
#include "platform/interface/TextControl.h"

namespace {

using display::ScriptDriver;
using testing_support::kSettleLimit;
using testing_support::RecordingWindow;

// Blanks and tabs separate arguments, and a carriage return at the end of a line is dropped, so
// "echo a\r" gives just "a". Inside quotes a backslash escapes a quote or a backslash, and \n and
// \t become a newline and a tab. An empty pair of quotes still counts as an argument, while an
// empty line gives none.
TEST(ScriptArgumentsTest, SplitsOnBlanksWithQuotesAndEscapes) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"click Main MaButton", {"click", "Main", "MaButton"}},
      {"  click\t\"Orvik News\"   MaButton  ", {"click", "Orvik News", "MaButton"}},
      {R"(type W F "say \"hi\" \\ now")", {"type", "W", "F", R"(say "hi" \ now)"}},
      {R"(type W F "one\ntwo\tthree")", {"type", "W", "F", "one\ntwo\tthree"}},
      {R"(type W F "")", {"type", "W", "F", ""}},
      {"echo a\r", {"echo", "a"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case starts with an empty vector, so the comparison does not depend on what an earlier
    // split left in it.
    std::vector<std::string> args;
    ASSERT_TRUE(ScriptDriver::SplitArguments(c.line, &args));
    EXPECT_EQ(args, c.args);
  }
  std::vector<std::string> args;
  EXPECT_FALSE(ScriptDriver::SplitArguments(R"(type W F "never closed)", &args));
  // The backslash turns the last quote into text, so the argument is still open when the line
  // ends.
  EXPECT_FALSE(ScriptDriver::SplitArguments(R"(type W F "ends in escape\")", &args));
}

// Message codes that let a test tell which control was used by looking at what the window
// received.
constexpr uint32_t kUpdate = FourCharCode("Mugg");
constexpr uint32_t kPost = FourCharCode("Mnew");
constexpr uint32_t kPick = FourCharCode("Mgch");

// Two windows titled "Config" and a main window with two buttons named "MaButton", a field and
// a list, driven through the script driver as a script would.
class ScriptDriverTest : public ::testing::Test {
 protected:
  // The backend is installed before the first window is made, so that the windows appear on
  // display_. The order of AddChild matters to the tests: "MaButton" without a suffix or with #0
  // means Update and #1 means Post, and `print` lists the views in this order.
  void SetUp() override {
    display::SetBackend(&display_);
    main_ = new RecordingWindow("Orvik");
    auto* update = new BButton(BRect(0, 0, 80, 20), "MaButton", "Update", new BMessage(kUpdate));
    auto* post = new BButton(BRect(90, 0, 170, 20), "MaButton", "Post", new BMessage(kPost));
    auto* off = new BButton(BRect(180, 0, 260, 20), "Off", "Off", new BMessage(kPost));
    // Off carries kPost like the Post button, so a click that wrongly got through to it would show
    // up among the window's messages.
    off->SetEnabled(false);
    auto* field = new BTextControl(BRect(0, 30, 300, 50), "Server", "Server:", "", nullptr);
    list_ = new BListView(BRect(0, 60, 300, 200), "Glist");
    list_->SetSelectionMessage(new BMessage(kPick));
    for (const char* name : {"alt.test", "comp.lang.c", "news \"quoted\""}) {
      items_.push_back(new BStringItem(name));
      list_->AddItem(items_.back());
    }
    for (BView* view : std::initializer_list<BView*>{update, post, off, field, list_}) {
      main_->AddChild(view);
    }
    main_->Show();
    for (int i = 0; i < 2; ++i) {
      configs_[i] = new RecordingWindow("Config");
      // The two windows share title and button name; only the code differs (kUpdate in the first,
      // kPost in the second), which shows which of them a click reached.
      configs_[i]->AddChild(new BButton(BRect(0, 0, 80, 20), "QButton", "Done",
                                        new BMessage(i == 0 ? kUpdate : kPost)));
      configs_[i]->Show();
    }
    // The windows work on their own threads, so the commands may start only when the display has
    // caught up with them.
    ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  }
  // The order matters: the windows go first, then the list items they draw, and the backend last.
  // EXPECT rather than ASSERT lets the remaining windows be closed even when one fails to quit in
  // time.
  void TearDown() override {
    for (BWindow* window : {static_cast<BWindow*>(main_), static_cast<BWindow*>(configs_[0]),
                            static_cast<BWindow*>(configs_[1])}) {
      EXPECT_TRUE(BLooper::QuitAndWait(window->WindowId(), kSettleLimit));
    }
    // A BListView does not own its items, so the fixture keeps them in items_ and deletes them
    // once no window can use them.
    for (BListItem* item : items_) delete item;
    display::SetBackend(nullptr);
  }

  // Drops the result of Execute, because the answer line in the returned text already tells
  // success from failure. Lines the command prints come before that answer.
  std::string Run(const std::string& line) {
    std::ostringstream out;
    driver_.Execute(line, out);
    return out.str();
  }
  static size_t Count(const std::vector<BMessage>& messages, uint32_t what) {
    size_t count = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const BMessage& message : messages) count += message.what == what;
    return count;
  }

  // Has to be declared before driver_, which keeps a reference to it: members are built in this
  // order and destroyed in the reverse one.
  display::HeadlessDisplay display_;
  // With empty hooks the driver never counts as running a program, which is why "quit" answers
  // that the program is not running.
  ScriptDriver driver_{display_, ScriptDriver::Hooks{}};
  RecordingWindow* main_ = nullptr;
  RecordingWindow* configs_[2] = {};
  BListView* list_ = nullptr;
  std::vector<BListItem*> items_;
};

// A name alone takes the first match, #N counts matches from 0, and @LABEL picks a control by its
// label. The first and third clicks therefore reach Update and the second reaches Post, giving two
// kUpdate and one kPost. Config#1 is the second window, so the first one must stay without
// messages.
TEST_F(ScriptDriverTest, IndexAndLabelTellSameNamedControlsAndWindowsApart) {
  EXPECT_EQ(Run("click Orvik MaButton"), "ok\n");
  EXPECT_EQ(Run("click Orvik MaButton#1"), "ok\n");
  EXPECT_EQ(Run("click Orvik MaButton@Update"), "ok\n");
  EXPECT_EQ(Run("click Config#1 QButton"), "ok\n");
  auto messages = main_->Messages();
  EXPECT_EQ(Count(messages, kUpdate), 2u);
  EXPECT_EQ(Count(messages, kPost), 1u);
  EXPECT_EQ(Count(configs_[1]->Messages(), kPost), 1u);
  EXPECT_TRUE(configs_[0]->Messages().empty());
}

// A reader window is titled with the article's subject, which may hold '#' or '@' itself.
TEST_F(ScriptDriverTest, TitlesAndNamesHoldingHashOrAtAreTakenAsTheyStand) {
  auto* reader = new RecordingWindow("Bug #12 at user@example.org");
  // No control is called plain "Keep", so the click succeeds only if the whole name is tried as it
  // stands and "#1" is not simply cut off as an index.
  reader->AddChild(new BButton(BRect(0, 0, 80, 20), "Keep#1", "Keep", new BMessage(kUpdate)));
  reader->Show();
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  EXPECT_EQ(Run("click \"Bug #12 at user@example.org\" Keep#1"), "ok\n");
  EXPECT_EQ(Count(reader->Messages(), kUpdate), 1u);
  // A label suffix works for controls only; in a window selector "@Post" remains part of the title
  // looked for.
  EXPECT_EQ(Run("click Orvik@Post MaButton"), "error: no window \"Orvik@Post\"\n");
  // TearDown knows only the fixture's three windows, so a test that opens another has to close it
  // itself, after reading its messages.
  EXPECT_TRUE(BLooper::QuitAndWait(reader->WindowId(), kSettleLimit));
}

TEST_F(ScriptDriverTest, MistakesAnswerErrorsThatSayWhatWasWrong) {
  struct Case {
    const char* line;
    const char* answer;
  };
  // Indexes start at 0, so with two Config windows, two MaButtons and three rows the first ones
  // out of range are Config#2, MaButton#2 and row 3. Key names are matched with their case: "up"
  // is refused where "Up" is a key. "print Nowhere now" gets as far as the window lookup because
  // the extra word is ignored.
  const Case cases[] = {
      {"frobnicate now", "error: unknown command \"frobnicate\"\n"},
      {"click Nowhere MaButton", "error: no window \"Nowhere\"\n"},
      {"click Config#2 QButton", "error: no window \"Config#2\"\n"},
      {"click Orvik MaButton#2", "error: no control \"MaButton#2\" in \"Orvik\"\n"},
      {"click Orvik MaButton@Delete", "error: no control \"MaButton@Delete\" in \"Orvik\"\n"},
      {"click Orvik Off", "error: \"Off\" is disabled\n"},
      {"click Orvik", "error: usage: click WINDOW CONTROL\n"},
      {"type Orvik MaButton text", "error: \"MaButton\" takes no text\n"},
      {"select Orvik Glist 3", "error: no row 3\n"},
      {"select Orvik Server 0", "error: usage: select|invoke WINDOW LIST ROW\n"},
      {"rows Orvik Server", "error: \"Server\" is not a list\n"},
      {"echo \"open", "error: unclosed quote\n"},
      {"quit", "error: the program is not running\n"},
      {"wait soon", "error: usage: wait [SECONDS]\n"},
      // Short of arguments, a command answers its usage; beyond them it ignores the rest.
      {"sleep", "error: usage: sleep MILLISECONDS (at most 60000)\n"},
      {"sleep soon", "error: usage: sleep MILLISECONDS (at most 60000)\n"},
      {"print", "error: usage: print WINDOW\n"},
      {"rows Orvik", "error: usage: rows WINDOW LIST [FIRST [LAST]]\n"},
      {"rows Orvik Glist first", "error: usage: rows WINDOW LIST [FIRST [LAST]]\n"},
      {"enter Orvik", "error: usage: enter WINDOW CONTROL\n"},
      {"set Orvik Off", "error: usage: set WINDOW CONTROL VALUE\n"},
      {"type Orvik Server", "error: usage: type WINDOW CONTROL TEXT\n"},
      {"invoke Orvik Glist", "error: usage: select|invoke WINDOW LIST ROW\n"},
      {"menu Orvik File", "error: usage: menu WINDOW MENU ITEM\n"},
      {"key Orvik", "error: usage: key WINDOW CHARACTER\n"},
      {"press Orvik", "error: usage: press WINDOW KEY\n"},
      {"press Nowhere Up", "error: no window \"Nowhere\"\n"},
      {"press Orvik F1",
       "error: no key \"F1\": KEY is one of Space, Backspace, Return, Escape, Tab, Up, Down, "
       "Left, Right, Page_Up, Page_Down, Home, End, or a letter or digit\n"},
      {"press Orvik up",
       "error: no key \"up\": KEY is one of Space, Backspace, Return, Escape, "
       "Tab, Up, Down, Left, Right, Page_Up, Page_Down, Home, End, or a letter or digit\n"},
      {"close", "error: usage: close WINDOW\n"},
      {"focus Orvik", "error: usage: focus WINDOW CONTROL\n"},
      {"alert", "error: usage: alert BUTTON-LABEL\n"},
      {"file", "error: usage: file cancel | file PATH...\n"},
      {"alerts now", "ok\n"},
      {"print Nowhere now", "error: no window \"Nowhere\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Run(c.line), c.answer);
  }
  // None of the refused commands may have had an effect on the way to its error, the click on the
  // disabled button included.
  EXPECT_TRUE(main_->Messages().empty());
}

TEST_F(ScriptDriverTest, ResizeGivesTheWindowItsSizeAndRefusesFixedWindows) {
  auto* fixed = new RecordingWindow("Fixed", B_NOT_RESIZABLE);
  fixed->Show();
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  EXPECT_EQ(Run("resize Orvik 600 450"), "ok\n");
  auto shown = display_.FindWindow("Orvik");
  ASSERT_NE(shown, nullptr);
  // The top left corner stays at 20,20 and the size is added to it: 20 + 600 = 620 and 20 + 450 =
  // 470. The display's picture and the window's own frame have to agree.
  EXPECT_EQ(shown->frame, BRect(20, 20, 620, 470));
  EXPECT_EQ(main_->Frame(), BRect(20, 20, 620, 470));
  struct Case {
    const char* line;
    const char* answer;
  };
  // A missing argument gets the plain usage from the count check; a size that is no number or lies
  // outside 0 to 10000 gets the usage with the range added.
  const Case cases[] = {
      {"resize Fixed 600 450", "error: the window cannot be resized\n"},
      {"resize Orvik 600", "error: usage: resize WINDOW WIDTH HEIGHT\n"},
      {"resize Orvik wide 450", "error: usage: resize WINDOW WIDTH HEIGHT (0 to 10000)\n"},
      {"resize Orvik 600 -1", "error: usage: resize WINDOW WIDTH HEIGHT (0 to 10000)\n"},
      {"resize Orvik 10001 450", "error: usage: resize WINDOW WIDTH HEIGHT (0 to 10000)\n"},
      {"resize Nowhere 600 450", "error: no window \"Nowhere\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Run(c.line), c.answer);
  }
  // The refused commands left both frames alone: Fixed still has its first size of 400 by 300, and
  // Orvik the size from the one resize that succeeded.
  EXPECT_EQ(display_.FindWindow("Fixed")->frame, BRect(20, 20, 420, 320));
  EXPECT_EQ(display_.FindWindow("Orvik")->frame, BRect(20, 20, 620, 470));
  EXPECT_TRUE(BLooper::QuitAndWait(fixed->WindowId(), kSettleLimit));
}

// A comment or blank line does not even answer "ok", so a reader that pairs answers with lines
// must skip these. Echo joins its arguments with single blanks, the quotes being gone by then.
TEST_F(ScriptDriverTest, CommentsAndBlankLinesAnswerNothing) {
  EXPECT_EQ(Run("# a comment"), "");
  EXPECT_EQ(Run("   "), "");
  EXPECT_EQ(Run("echo \"two words\" three"), "two words three\nok\n");
}

TEST_F(ScriptDriverTest, RowsAndPrintHaveTheirDocumentedForm) {
  EXPECT_EQ(Run("select Orvik Glist 1"), "ok\n");
  EXPECT_EQ(Run("rows Orvik Glist"),
            "row 0: \"alt.test\"\n"
            "row 1: \"comp.lang.c\" selected\n"
            "row 2: \"news \\\"quoted\\\"\"\n"
            "ok\n");
  // FIRST and LAST count from 0 and are both included, so "2 2" prints exactly one row.
  EXPECT_EQ(Run("rows Orvik Glist 2 2"), "row 2: \"news \\\"quoted\\\"\"\nok\n");

  // With a limit of 2, `print` shows rows 0 and 1 of the three and sums up the rest as "... 1 more
  // rows".
  driver_.maxPrintedRows = 2;
  std::string printed = Run("print Orvik");
  // The id is given at run time, so the expected text is built around it.
  std::string id = std::to_string(main_->WindowId());
  EXPECT_EQ(printed,
            "window \"Orvik\" id=" + id +
                " frame=20,20,420,320 titled\n"
                "  button \"MaButton\" label=\"Update\" frame=0,0,80,20 enabled\n"
                "  button \"MaButton\" label=\"Post\" frame=90,0,170,20 enabled\n"
                "  button \"Off\" label=\"Off\" frame=180,0,260,20 disabled\n"
                "  textcontrol \"Server\" label=\"Server:\" text=\"\" frame=0,30,300,50 enabled\n"
                "  list \"Glist\" rows=3 selection=1 frame=0,60,300,200 enabled\n"
                "    row 0: \"alt.test\"\n"
                "    row 1: \"comp.lang.c\" selected\n"
                "    ... 1 more rows\n"
                "ok\n");
  auto selections = main_->Messages();
  // The one message comes from the `select`; `rows` and `print` only read and must not send
  // another.
  ASSERT_EQ(Count(selections, kPick), 1u);
}

TEST_F(ScriptDriverTest, WindowsListsEveryOpenWindowOldestFirst) {
  std::string listed = Run("windows");
  size_t orvik = listed.find("window \"Orvik\" id=");
  size_t config = listed.find("window \"Config\" id=");
  ASSERT_NE(orvik, std::string::npos);
  ASSERT_NE(config, std::string::npos);
  EXPECT_LT(orvik, config);
  // Searching from just past the first match proves that the second window of the same title has a
  // line of its own.
  EXPECT_NE(listed.find("window \"Config\" id=", config + 1), std::string::npos);
  EXPECT_EQ(listed.substr(listed.size() - 3), "ok\n");
}

TEST_F(ScriptDriverTest, TypedTextReachesTheField) {
  EXPECT_EQ(Run("type Orvik Server \"news.example.org\""), "ok\n");
  std::string printed = Run("print Orvik");
  EXPECT_NE(printed.find("text=\"news.example.org\""), std::string::npos) << printed;
}

// `press` types into the view that has the focus, which `print` marks; the list moves its
// selection and the field takes letters as typed (an upper-case one with Shift).
TEST_F(ScriptDriverTest, PressedKeysGoToTheFocusedViewThatPrintMarks) {
  // Cuts out the line from `start` up to its newline, or gives an empty string when `start` does
  // not occur.
  auto lineOf = [](const std::string& printed, const std::string& start) {
    size_t at = printed.find(start);
    return at == std::string::npos ? std::string()
                                   : printed.substr(at, printed.find('\n', at) - at);
  };
  EXPECT_EQ(Run("print Orvik").find(" focus"), std::string::npos);
  ASSERT_EQ(Run("focus Orvik Glist"), "ok\n");
  std::string printed = Run("print Orvik");
  EXPECT_EQ(lineOf(printed, "  list \"Glist\""),
            "  list \"Glist\" rows=3 selection=none frame=0,60,300,200 enabled focus");
  // The first and the last match are the same place only when the mark occurs once.
  EXPECT_EQ(printed.find(" focus"), printed.rfind(" focus")) << printed;  // one view has it

  struct Case {
    const char* key;
    const char* selection;
  };
  // The steps build on each other, starting with no selection: the first Down selects row 0. At
  // the last row another Down stays at 2, and the page keys go to the ends of this short list.
  const Case cases[] = {
      {"Down", "selection=0"}, {"Down", "selection=1"},    {"End", "selection=2"},
      {"Down", "selection=2"}, {"Page_Up", "selection=0"}, {"Page_Down", "selection=2"},
      {"Up", "selection=1"},   {"Home", "selection=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Run(std::string("press Orvik ") + c.key), "ok\n");
    EXPECT_NE(lineOf(Run("print Orvik"), "  list \"Glist\"").find(c.selection), std::string::npos);
  }
  // Each move that changed the selection sent the selection message.
  EXPECT_EQ(Count(main_->Messages(), kPick), 7u);

  ASSERT_EQ(Run("focus Orvik Server"), "ok\n");
  // Backspace takes back the "x" typed just before it, so the field ends as "hiN7".
  for (const char* key : {"h", "i", "N", "7", "x", "Backspace"}) {
    EXPECT_EQ(Run(std::string("press Orvik ") + key), "ok\n");
  }
  printed = Run("print Orvik");
  EXPECT_EQ(lineOf(printed, "  textcontrol"),
            "  textcontrol \"Server\" label=\"Server:\" text=\"hiN7\" frame=0,30,300,50 "
            "enabled focus");
  EXPECT_EQ(lineOf(printed, "  list \"Glist\"").find(" focus"), std::string::npos);
}

TEST_F(ScriptDriverTest, AlertAnswersAreQueuedAndListed) {
  // The answer is queued before the alert opens, because Go waits for one on this very thread. It
  // returns the index of the button, and "Later" is 1 after "Delete" at 0.
  EXPECT_EQ(Run("alert Later"), "ok\n");
  EXPECT_EQ((new BAlert("Resend", "Send it \"now\"?", "Delete", "Later"))->Go(), 1);
  EXPECT_EQ(Run("alerts"),
            "alert \"Resend\" text=\"Send it \\\"now\\\"?\" buttons=\"Delete\",\"Later\" "
            "answer=\"Later\"\n"
            "ok\n");
}

TEST_F(ScriptDriverTest, ProgramCommandsAreAddedByName) {
  // A program's command gets its arguments without its own name, so "twice ab" arrives as the
  // single argument "ab". It prints only its own lines; the driver adds "ok", or "error: " with
  // the text left in `error`.
  driver_.AddCommand(
      "twice", [](const std::vector<std::string>& args, std::ostream& out, std::string* error) {
        if (args.size() != 1) {
          *error = "usage: twice WORD";
          return false;
        }
        out << args[0] << args[0] << "\n";
        return true;
      });
  EXPECT_EQ(Run("twice ab"), "abab\nok\n");
  EXPECT_EQ(Run("twice"), "error: usage: twice WORD\n");
}

// The help is what a script's author reads first: every command of the driver by its usage, in
// the README's order, then the program's own, by their usage or else by name.
TEST_F(ScriptDriverTest, HelpListsEveryCommandByItsUsageThenTheProgramsOwn) {
  auto none = [](const std::vector<std::string>&, std::ostream&, std::string*) { return true; };
  driver_.AddCommand("twice", none, "twice WORD");
  driver_.AddCommand("status", none);
  // The program's commands are kept in a map sorted by name, so "status" comes before "twice"
  // although it was added later. It was given no usage and is listed by its name.
  EXPECT_EQ(Run("help"),
            "start\n"
            "wait [SECONDS]\n"
            "sleep MILLISECONDS (at most 60000)\n"
            "echo WORD...\n"
            "elapsed\n"
            "windows\n"
            "print WINDOW\n"
            "rows WINDOW LIST [FIRST [LAST]]\n"
            "click WINDOW CONTROL\n"
            "set WINDOW CONTROL VALUE\n"
            "type WINDOW CONTROL TEXT\n"
            "enter WINDOW CONTROL\n"
            "focus WINDOW CONTROL\n"
            "select|invoke WINDOW LIST ROW\n"
            "menu WINDOW MENU ITEM\n"
            "key WINDOW CHARACTER\n"
            "press WINDOW KEY\n"
            "close WINDOW\n"
            "resize WINDOW WIDTH HEIGHT\n"
            "alert BUTTON-LABEL\n"
            "alerts\n"
            "file cancel | file PATH...\n"
            "quit\n"
            "help\n"
            "status\n"
            "twice WORD\n"
            "ok\n");
}

TEST_F(ScriptDriverTest, ElapsedPrintsMicrosecondsSinceTheProgramStarted) {
  std::string first = Run("elapsed");
  ASSERT_EQ(first.rfind("elapsed ", 0), 0u) << first;
  ASSERT_EQ(first.substr(first.size() - 4), "\nok\n") << first;
  // Skips the 8 characters of "elapsed "; stoll stops at the newline before the "ok".
  long long micros = std::stoll(first.substr(8));
  EXPECT_GT(micros, 0);
}

}  // namespace

namespace {

// A driver whose program is a flag: "start" raises it and quitting ends it, unless a question
// still waits for its answer on the asker's thread.
class ScriptEndTest : public ::testing::Test {
 protected:
  void SetUp() override { display::SetBackend(&display_); }
  // An asker that has not been joined yet may still be using the display, so its thread must
  // finish before the backend goes away.
  void TearDown() override {
    if (asker_ >= 0) {
      status_t ignored;
      wait_for_thread(asker_, &ignored);
    }
    display::SetBackend(nullptr);
  }
  ScriptDriver::Hooks Hooks() {
    ScriptDriver::Hooks hooks;
    hooks.start = [] {};
    // Only counts and does not end the program, so a driver that took this way at the end of a
    // script would be noticed.
    hooks.quit = [this] { ++quits_; };
    hooks.end = [this] {
      ++ends_;
      // While an alert waits, the request has no effect, as with a program blocked by its own
      // question. The driver has to answer the alert first for the end to succeed.
      if (display_.PendingAlertCount() == 0) driver_->ProgramEnded();
    };
    return hooks;
  }

  display::HeadlessDisplay display_;
  // Made by each test from its own hooks. The hooks reach it through this member only when they
  // are called, so they can be built before it exists.
  std::unique_ptr<ScriptDriver> driver_;
  std::atomic<int> quits_{0}, ends_{0};
  // Negative means there is no thread left to join.
  thread_id asker_ = -1;
};

TEST_F(ScriptEndTest, AProgramEndedByTheScriptReadsNoFurtherCommands) {
  ScriptDriver::Hooks hooks = Hooks();
  // Here the program ends within the quit hook, so Run finds it ended before reading on. The
  // output holds the answers to "start" and "quit" only, and the end hook is not needed.
  hooks.quit = [this] { driver_->ProgramEnded(); };
  driver_ = std::make_unique<ScriptDriver>(display_, hooks);
  std::istringstream in("start\nquit\necho after the end\n");
  std::ostringstream out;
  EXPECT_EQ(driver_->Run(in, out), 0);
  EXPECT_EQ(out.str(), "ok\nok\n");
  EXPECT_EQ(ends_.load(), 0);
}

// A script that ended while a question waited once left its asker, and so the program, waiting
// for ever. The end answers it with Escape and ends the program with nobody asked.
TEST_F(ScriptEndTest, TheEndAnswersAWaitingQuestionWithEscapeAndEndsUnattended) {
  driver_ = std::make_unique<ScriptDriver>(display_, Hooks());
  // Static, because a thread function cannot be a lambda with captures. The value -1 cannot be
  // mistaken for a button index, as 0 is the answer expected.
  static std::atomic<int32_t> answer{-1};
  asker_ = spawn_thread(
      [](void*) -> int32_t {
        answer = (new BAlert("Resend", "Send it now?", "Later", "Send"))->Go();
        return 0;
      },
      "asker", B_NORMAL_PRIORITY, nullptr);
  ASSERT_EQ(resume_thread(asker_), B_OK);
  // Waits up to 1000 times 5000 microseconds, about 5 seconds, for the alert to be up; otherwise
  // the script could end before there was a question to answer.
  for (int i = 0; i < 1000 && display_.PendingAlertCount() == 0; ++i) snooze(5000);
  ASSERT_EQ(display_.PendingAlertCount(), 1);
  std::istringstream in("start\n");
  std::ostringstream out;
  EXPECT_EQ(driver_->Run(in, out), 0) << out.str();
  status_t ignored;
  // Joining the thread first makes sure the answer has been stored before it is read; asker_ is
  // then reset so that TearDown does not join it again.
  EXPECT_EQ(wait_for_thread(asker_, &ignored), B_OK);
  asker_ = -1;
  EXPECT_EQ(answer.load(), 0) << "Escape chose the first button";
  // Not exactly one, since the driver may ask again when the program has not ended after a while.
  EXPECT_GE(ends_.load(), 1);
  EXPECT_EQ(quits_.load(), 0) << "nobody is asked at the end";
}

}  // namespace
