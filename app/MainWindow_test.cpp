// The main window as the display sees it: every element at its frame with its name, label and
// state; the six menus; what each control and menu item sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandCodes.h"
#include "app/OrvikWin.h"
#include "platform/app/Application.h"
#include "platform/app/Looper.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/ListView.h"
#include "platform/interface/Menu.h"
#include "platform/interface/ScrollView.h"
#include "platform/interface/StringView.h"
#include "platform/kernel/Activity.h"
#include "tests/support/ProgramHarness.h"

namespace {

using display::ControlKind;
using display::ControlState;

// Text for failure traces. %g drops needless decimals, so BRect(4, 35, 120, 367) reads
// "4,35,120,367". Four floats take at most 12 characters each, which with the commas stays well
// inside the 80 bytes.
std::string FrameText(const BRect& r) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%g,%g,%g,%g", r.left, r.top, r.right, r.bottom);
  return buffer;
}

// A control of the picture with its frame in window coordinates.
struct Placed {
  // Points into a window picture and owns nothing, so the WindowState it came from must be held
  // for as long as this is used.
  const ControlState* control;
  BRect frame;
  std::string parent;
};

// Walks the tree depth first and appends each descendant of `parent`, but not `parent` itself.
// Frames in the picture are relative to the parent, so the parent's window position is added: a
// child at left 2, top 3 inside a view at 100, 20 lands at 102, 23, and that sum is the offset for
// its own children.
void Flatten(const ControlState& parent, float dx, float dy, std::vector<Placed>* out) {
  for (const auto& child : parent.children) {
    BRect frame = child->frame.OffsetByCopy(dx, dy);
    out->push_back(Placed{child.get(), frame, parent.name});
    Flatten(*child, frame.left, frame.top, out);
  }
}

// The text a control shows: a string view's text, a control's label.
std::string Caption(const ControlState& control) {
  // Views, boxes and lists go by their label too, which the table of expected elements gives as
  // empty.
  return control.kind == ControlKind::kStringView ? control.text : control.label;
}

// The main window object of the running program, or null.
OrvikWin* MainWindow() {
  // Tells the main window from the program's other windows by its type, so neither title nor order
  // matters. The pointer is borrowed; use the window's members on its own thread.
  for (BWindow* window : BApplication::Windows()) {
    if (auto* main = dynamic_cast<OrvikWin*>(window)) return main;
  }
  return nullptr;
}

// Runs `task` on the window's own thread with its lock held and waits (bounded) until it has run;
// false when it did not run in time. The task captures by value, so a late run stays harmless.
bool OnWindowThread(BWindow* window, std::function<void()> task) {
  // Shared with the posted task, so that the promise still exists when the wait below has given up
  // and the task runs afterwards.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ran = done->get_future();
  if (window->PostTask([task = std::move(task), done] {
        task();
        done->set_value();
      }) != B_OK) {
    // The task was not accepted and would never fulfil the promise, so waiting could end in
    // nothing but the timeout.
    return false;
  }
  // Bounded, so that a window thread that is stuck fails the test after five seconds instead of
  // hanging it.
  return ran.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

// A looper that records the commands sent to it, standing in for the main window as the target
// of menu items so that a test sees which command an item sends.
class CommandRecorder : public BLooper {
 public:
  // Written on the recorder's thread and read on the test's thread; `mutex` guards `commands`.
  struct Log {
    std::mutex mutex;
    std::vector<uint32_t> commands;
  };
  explicit CommandRecorder(std::shared_ptr<Log> log) : BLooper("recorder"), log_(std::move(log)) {}
  void MessageReceived(BMessage* message) override { Record(message->what); }
  // "Close" sends a quit request; the recorder notes it and stays.
  bool QuitRequested() override {
    // A quit request arrives here and not in MessageReceived, so without this line the "Close"
    // item would leave no trace in the log.
    Record(B_QUIT_REQUESTED);
    return false;
  }

 private:
  void Record(uint32_t command) {
    std::lock_guard<std::mutex> lock(log_->mutex);
    log_->commands.push_back(command);
  }
  std::shared_ptr<Log> log_;
};

// Spells a command code as its four bytes, highest first, for failure messages: 0x41424344 gives
// "ABCD".
std::string CodeText(uint32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((code >> shift) & 0xFF);
  return text;
}

// Passes everything on to the harness's display and keeps the first picture of a window shown
// with the given title: the main window as its constructor left it, before the start-up job
// changes its buttons.
class FirstShownPicture : public display::Backend {
 public:
  // `inner` is kept by reference and must outlive this object.
  FirstShownPicture(display::Backend& inner, std::string title)
      : inner_(inner), title_(std::move(title)) {}

  void WindowChanged(std::shared_ptr<const display::WindowState> state) override {
    {
      // The lock covers `first_` alone and is let go before the call to the inner display, so that
      // no foreign code runs under it. The picture is stored before `state` is moved on, since the
      // move leaves it empty.
      std::lock_guard<std::mutex> lock(mutex_);
      // Pictures of a window that is not shown yet are passed over, and once one has been kept
      // later ones do not replace it. Updates made by the start-up job therefore cannot reach the
      // tests that read First().
      if (!first_ && state->shown && state->title == title_) first_ = state;
    }
    inner_.WindowChanged(std::move(state));
  }
  void WindowGone(uint64_t windowId) override { inner_.WindowGone(windowId); }
  void ShowAlert(std::shared_ptr<display::AlertRequest> request) override {
    inner_.ShowAlert(std::move(request));
  }
  void ShowFilePanel(std::shared_ptr<display::FilePanelRequest> request) override {
    inner_.ShowFilePanel(std::move(request));
  }
  void SetClipboardText(const std::string& text) override { inner_.SetClipboardText(text); }
  std::string ClipboardText() override { return inner_.ClipboardText(); }

  // Null until a window with the title has been shown.
  std::shared_ptr<const display::WindowState> First() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return first_;
  }

 private:
  display::Backend& inner_;
  std::string title_;
  mutable std::mutex mutex_;
  std::shared_ptr<const display::WindowState> first_;
};

// Starts the program with FirstShownPicture between it and the harness's display, then flattens
// the first picture into `placed_`. Tests that use Find see that frozen state, whatever the
// program does afterwards; tests that need the live window go through MainWindow and
// OnWindowThread.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before Start: the first picture is sent while the program starts and would
    // otherwise bypass the wrapper.
    display::SetBackend(&firstPicture_);
    ASSERT_TRUE(program_.Start());
    window_ = firstPicture_.First();
    ASSERT_NE(window_, nullptr);
    ASSERT_NE(window_->root, nullptr);
    // The root's own content begins at the window's origin, so the offset starts at 0, 0 and the
    // resulting frames are window coordinates.
    Flatten(*window_->root, 0, 0, &placed_);
  }

  void TearDown() override {
    // The program ends first, while its backend still exists. Then the harness's display is put
    // back, because `firstPicture_` is destroyed before `program_` and must not stay installed.
    // GoogleTest runs this also when an assertion in SetUp failed.
    program_.Quit();
    display::SetBackend(&program_.Display());
  }

  // Returns a list because names repeat: "MaButton" is both Sent and Update All, and the boxes
  // have an empty name. The pointers lead into `placed_` and hold until it changes.
  std::vector<const Placed*> Find(ControlKind kind, const std::string& name) const {
    std::vector<const Placed*> found;
    for (const Placed& p : placed_) {
      if (p.control->kind == kind && p.control->name == name) found.push_back(&p);
    }
    return found;
  }

  // Points every menu item of the main window except "About Orvik" at a recorder.
  void RecordMenuCommands() {
    // One recorder serves the whole test program and is never quit: a looper told to quit from
    // another thread can be deleted while that thread is still waking it.
    static auto* log = new CommandRecorder::Log;
    // The initialiser runs once, at the first call in the process; later tests get the same
    // looper, already running.
    static CommandRecorder* shared = [] {
      auto* recorder =
          new CommandRecorder(std::shared_ptr<CommandRecorder::Log>(log, [](auto*) {}));
      recorder->Run();
      return recorder;
    }();
    recordLog_ = log;
    recorder_ = shared;
    // The log outlives each test, so commands left over from an earlier one are thrown away here.
    TakeRecorded();
    OrvikWin* main = MainWindow();
    ASSERT_NE(main, nullptr);
    BHandler* recorder = recorder_;
    // Menu items belong to the window, so they are retargeted on its thread under its lock. Only
    // the pointers are captured, by value, as OnWindowThread asks.
    ASSERT_TRUE(OnWindowThread(main, [main, recorder] {
      for (int32_t m = 0; m < main->MenuBar->CountItems(); ++m) {
        BMenu* menu = main->MenuBar->SubmenuAt(m);
        for (int32_t i = 0; i < menu->CountItems(); ++i) {
          BMenuItem* item = menu->ItemAt(i);
          if (item->Command() != B_ABOUT_REQUESTED) item->SetTarget(recorder);
        }
      }
    }));
  }

  std::vector<uint32_t> TakeRecorded() {
    // The command reaches the recorder on another thread, after the script has answered. Reading
    // the log without this wait could miss it.
    platform::WaitUntilIdle(5'000'000);
    std::lock_guard<std::mutex> lock(recordLog_->mutex);
    // Hands over the commands and leaves an empty list, so each call returns just what came since
    // the one before.
    return std::exchange(recordLog_->commands, {});
  }

  // Must stay declared before `firstPicture_`, whose initialiser takes this harness's display by
  // reference.
  ProgramHarness program_;
  FirstShownPicture firstPicture_{program_.Display(), "Orvik"};
  std::shared_ptr<const display::WindowState> window_;  // as the constructor left it
  std::vector<Placed> placed_;
  CommandRecorder* recorder_ = nullptr;
  CommandRecorder::Log* recordLog_ = nullptr;
};

// The window as built, before the start-up job disables New Article and enables the update
// buttons when it ends.
TEST_F(MainWindowTest, EveryElementAtItsFrameWithItsNameLabelAndState) {
  auto bars = Find(ControlKind::kMenuBar, "Full Menu Bar");
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0]->frame.top, 0);
  // The same step BuildWidgets takes from the bar's lower edge. Measuring the bar keeps the test
  // free of its height: a bottom of 18 would give t = 20 and lists that start at 35.
  const float t = bars[0]->frame.bottom + 2;

  struct Expected {
    ControlKind kind;
    const char* name;
    const char* caption;
    BRect frame;
    bool enabled;
  };
  // The list rows hold the frames of the lists themselves, not of the scroll views around them.
  // Update All, Update Group and Messages are built disabled; the other elements are enabled from
  // the start.
  const std::vector<Expected> table = {
      {ControlKind::kView, "view", "", BRect(0, 0, 590, 410), true},
      {ControlKind::kBox, "", "", BRect(4, t, 137, t + 13), true},
      {ControlKind::kStringView, "label1", "Subscribed Groups", BRect(9, t, 131, t + 13), true},
      {ControlKind::kBox, "", "", BRect(140, t, 392, t + 13), true},
      {ControlKind::kStringView, "label2", "Subject", BRect(145, t, 380, t + 13), true},
      {ControlKind::kBox, "", "", BRect(393, t, 449, t + 13), true},
      {ControlKind::kStringView, "count", "Count", BRect(398, t, 444, t + 13), true},
      {ControlKind::kBox, "", "", BRect(450, t, 587, t + 13), true},
      {ControlKind::kStringView, "label3", "Author", BRect(455, t, 584, t + 13), true},
      {ControlKind::kListView, "Subscribed Groups", "", BRect(4, t + 15, 120, 367), true},
      {ControlKind::kListView, "Thread View", "", BRect(141, t + 15, 571, 367), true},
      {ControlKind::kBox, "", "", BRect(572, 367, 587, 383), true},
      {ControlKind::kBox, "", "", BRect(120, 367, 136, 383), true},
      {ControlKind::kBox, "", "", BRect(141, 388, 256, 407), true},
      {ControlKind::kCheckBox, "Unread", "View Unread Only", BRect(143, 388, 255, 407), true},
      {ControlKind::kButton, "KpButton", "Kept", BRect(5, 385, 67, 409), true},
      {ControlKind::kButton, "MaButton", "Sent", BRect(67, 385, 133, 409), true},
      {ControlKind::kButton, "NArt_butn", "New Article", BRect(264, 385, 344, 409), true},
      {ControlKind::kButton, "MaButton", "Update All", BRect(344, 385, 424, 409), false},
      {ControlKind::kButton, "MgButton", "Update Group", BRect(424, 385, 504, 409), false},
      {ControlKind::kButton, "MVButton", "Messages", BRect(508, 385, 588, 409), false},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(std::string(e.name) + " " + e.caption + " " + FrameText(e.frame));
    // Name and kind are not enough to pick one control: the two "MaButton" buttons differ by
    // caption, the boxes by frame alone. Exactly one match also catches a control that was added
    // twice.
    std::vector<const Placed*> matches;
    for (const Placed* p : Find(e.kind, e.name)) {
      if (Caption(*p->control) == e.caption && p->frame == e.frame) matches.push_back(p);
    }
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0]->control->enabled, e.enabled);
    EXPECT_FALSE(matches[0]->control->hidden);
  }
  // Nothing else is there but the menu bar and the lists' scroll views and bars.
  size_t others = std::count_if(placed_.begin(), placed_.end(), [](const Placed& p) {
    ControlKind kind = p.control->kind;
    return kind != ControlKind::kMenuBar && kind != ControlKind::kScrollView &&
           kind != ControlKind::kScrollBar;
  });
  // Each of the 21 rows has matched one control of its own, so a 22nd element of these kinds makes
  // the counts differ.
  EXPECT_EQ(others, table.size());
}

TEST_F(MainWindowTest, ColoursBordersAndTheThreadListFont) {
  const rgb_color grey200{200, 200, 200, 255};
  const rgb_color grey110{110, 110, 110, 255};
  const rgb_color grey191{191, 191, 191, 255};
  auto background = Find(ControlKind::kView, "view");
  ASSERT_EQ(background.size(), 1u);
  EXPECT_EQ(background[0]->control->viewColor, grey200);
  for (const char* name : {"label1", "label2", "count", "label3"}) {
    auto label = Find(ControlKind::kStringView, name);
    ASSERT_EQ(label.size(), 1u) << name;
    EXPECT_EQ(label[0]->control->highColor, grey110) << name;
  }
  auto check = Find(ControlKind::kCheckBox, "Unread");
  ASSERT_EQ(check.size(), 1u);
  EXPECT_EQ(check[0]->control->highColor, grey110);

  // Boxes by frame: the four column boxes plain, the corners borderless and darker, the check
  // box's frame fancy.
  int plain = 0, corners = 0, fancy = 0;
  // The boxes have no names, so they are told apart by border style. The counts after the loop
  // make sure that no group was empty and its checks skipped.
  for (const Placed* box : Find(ControlKind::kBox, "")) {
    switch (box->control->border) {
      case display::kPlainBorder:
        ++plain;
        break;
      case display::kNoBorder:
        ++corners;
        EXPECT_EQ(box->control->viewColor, grey191) << FrameText(box->frame);
        break;
      case display::kFancyBorder:
        ++fancy;
        EXPECT_EQ(box->frame, BRect(141, 388, 256, 407));
        EXPECT_EQ(box->control->viewColor, grey200);
        break;
    }
  }
  EXPECT_EQ(plain, 4);
  EXPECT_EQ(corners, 2);
  EXPECT_EQ(fancy, 1);

  auto threads = Find(ControlKind::kListView, "Thread View");
  ASSERT_EQ(threads.size(), 1u);
  // BuildWidgets gives the list `ThreadFont` before the window is shown, so the font must already
  // be in the first picture.
  EXPECT_EQ(threads[0]->control->font, (display::FontSpec{FontFamily::kFixed, 10}));
}

TEST_F(MainWindowTest, ListsSitInScrollViewsWithBothBarsAndTheirRanges) {
  struct Case {
    const char* scroll;
    const char* list;
    float horizontalMax;
  };
  for (const Case& c :
       {Case{"Subscribed", "Subscribed Groups", 110}, Case{"Threads", "Thread View", 190}}) {
    SCOPED_TRACE(c.scroll);
    auto scroll = Find(ControlKind::kScrollView, c.scroll);
    ASSERT_EQ(scroll.size(), 1u);
    EXPECT_EQ(scroll[0]->control->border, display::kFancyBorder);
    auto list = Find(ControlKind::kListView, c.list);
    ASSERT_EQ(list.size(), 1u);
    // The frames alone would not show nesting, so the parent's name proves that the list lies
    // inside its scroll view.
    EXPECT_EQ(list[0]->parent, c.scroll);
    // Ties the scroll view to the list it scrolls, by the id the display knows it under.
    EXPECT_EQ(scroll[0]->control->targetId, list[0]->control->id);
    EXPECT_FALSE(list[0]->control->multipleSelection);
    int vertical = 0, horizontal = 0;
    for (const auto& bar : scroll[0]->control->children) {
      // The list is a child of the scroll view as well, beside the bars.
      if (bar->kind != ControlKind::kScrollBar) continue;
      if (bar->vertical) {
        ++vertical;
      } else {
        ++horizontal;
        EXPECT_EQ(bar->rangeMin, 0);
        // The range is the one AddList was given: 110 for the groups, 190 for the threads.
        EXPECT_EQ(bar->rangeMax, c.horizontalMax);
      }
    }
    EXPECT_EQ(vertical, 1);
    EXPECT_EQ(horizontal, 1);
  }
}

// The window's members point at the controls of the layout, and each control sends its command
// to the main window. Runs on the window's thread.
void CheckMembers(OrvikWin* main) {
  // BControl is the common base, so that the buttons and the check box fit one table.
  struct ButtonCase {
    BControl* control;
    const char* name;
    const char* label;
    uint32_t command;
  };
  const ButtonCase buttons[] = {
      {main->KeptButton, "KpButton", "Kept", kMkpt},
      {main->SentButton, "MaButton", "Sent", kMsnt},
      {main->NewArticleButton, "NArt_butn", "New Article", kMnew},
      {main->UpdateAllButton, "MaButton", "Update All", kMuga},
      {main->UpdateGroupButton, "MgButton", "Update Group", kMugg},
      {main->MessagesButton, "MVButton", "Messages", kMbvw},
      {main->UnreadCheck, "Unread", "View Unread Only", kMvur},
  };
  for (const ButtonCase& c : buttons) {
    SCOPED_TRACE(c.label);
    // Fatal, because the lines below use the pointer. It ends this function and not the test, but
    // the failure is still recorded against the test.
    ASSERT_NE(c.control, nullptr);
    EXPECT_STREQ(c.control->Name(), c.name);
    EXPECT_STREQ(c.control->Label(), c.label);
    EXPECT_EQ(c.control->Command(), c.command) << CodeText(c.control->Command());
    EXPECT_EQ(c.control->Target(), nullptr);  // no target of its own: the main window
    EXPECT_EQ(c.control->Window(), main);
  }

  ASSERT_NE(main->SubjectLabel, nullptr);
  ASSERT_NE(main->CountLabel, nullptr);
  ASSERT_NE(main->AuthorLabel, nullptr);
  EXPECT_STREQ(main->SubjectLabel->Name(), "label2");
  EXPECT_STREQ(main->CountLabel->Name(), "count");
  EXPECT_STREQ(main->AuthorLabel->Name(), "label3");

  ASSERT_NE(main->SubscribedList, nullptr);
  ASSERT_NE(main->ThreadList, nullptr);
  EXPECT_STREQ(main->SubscribedList->Name(), "Subscribed Groups");
  // The groups list sends its command when a row is selected, the thread list when one is invoked;
  // hence the two different getters.
  EXPECT_EQ(main->SubscribedList->SelectionCommand(), kMgch);
  EXPECT_EQ(main->SubscribedList->Target(), nullptr);
  EXPECT_STREQ(main->ThreadList->Name(), "Thread View");
  EXPECT_EQ(main->ThreadList->InvocationCommand(), kMvtn);
  EXPECT_EQ(main->ThreadList->Target(), nullptr);

  ASSERT_NE(main->ThreadScrollBar, nullptr);
  EXPECT_EQ(main->ThreadScrollBar->Orientation(), B_HORIZONTAL);
  // The bar and the list are both children of the scroll view "Threads", which shows that the
  // member is this list's bar and not the other's.
  EXPECT_EQ(main->ThreadScrollBar->Parent(), main->ThreadList->Parent());
  EXPECT_STREQ(main->ThreadScrollBar->Parent()->Name(), "Threads");

  ASSERT_NE(main->MenuBar, nullptr);
  EXPECT_STREQ(main->MenuBar->Name(), "Full Menu Bar");
}

TEST_F(MainWindowTest, MembersAreTheControlsAndSendTheirCommands) {
  OrvikWin* main = MainWindow();
  ASSERT_NE(main, nullptr);
  // The result says only that the checks ran in time; their own failures are reported from inside
  // CheckMembers.
  ASSERT_TRUE(OnWindowThread(main, [main] { CheckMembers(main); }));
}

TEST_F(MainWindowTest, SixMenusWithTheirItemsSeparatorsAndShortcuts) {
  struct Item {
    const char* label;  // "-" for a separator
    char shortcut;
  };
  struct Menu {
    const char* name;
    std::vector<Item> items;
  };
  const std::vector<Menu> table = {
      {"Ctrl", {{"(Re)Connect", 'C'}, {"-", 0}, {"New Email", 'M'}, {"-", 0}, {"Close", 'Q'}}},
      {"Group",
       {{"Update All", 'A'},
        {"Update Group", 'Z'},
        {"Show New Groups", 'H'},
        {"Find in Group", 'F'},
        {"-", 0},
        {"Mark Thread Read", 0},
        {"Mark Group Read", 0},
        {"Mark Article Unread", 0},
        {"-", 0},
        {"Rebuild from last read", 'R'},
        {"Rebuild with last 500 articles", '3'},
        {"Rebuild full group", 'T'},
        {"-", 0},
        {"Rebuild Kept Index", 'E'},
        {"Rebuild Sent Index", 'N'},
        {"-", 0},
        {"General Options", 'O'}}},
      {"Config",
       {{"Server and Auth.", 'S'},
        {"User ID info", 'U'},
        {"General Options", 'O'},
        {"-", 0},
        {"Groups control", 'G'}}},
      {"Pest-Control", {{"Killfile Control", 'K'}}},
      {"Tools", {{"ROT-13", '3'}, {"-", 0}, {"UUDecode a File", 'D'}, {"Knit k* Files", '*'}}},
      {"Help", {{"Using Orvik", 0}, {"-", 0}, {"About Orvik", 0}}},
  };
  auto bars = Find(ControlKind::kMenuBar, "Full Menu Bar");
  ASSERT_EQ(bars.size(), 1u);
  // The menus hang on the bar's entry in the picture and not among its children, so Flatten does
  // not list their items.
  const auto& menus = bars[0]->control->menus;
  ASSERT_EQ(menus.size(), table.size());
  for (size_t m = 0; m < table.size(); ++m) {
    SCOPED_TRACE(table[m].name);
    EXPECT_EQ(menus[m].label, table[m].name);
    EXPECT_TRUE(menus[m].enabled);
    // Fatal on a mismatch, since the loop below indexes both lists by the same number.
    ASSERT_EQ(menus[m].items.size(), table[m].items.size());
    for (size_t i = 0; i < table[m].items.size(); ++i) {
      const Item& want = table[m].items[i];
      const display::MenuItemState& got = menus[m].items[i];
      SCOPED_TRACE(want.label);
      // A "-" in the table stands for a separator. Its label is not compared, but its shortcut
      // must still be 0.
      EXPECT_EQ(got.separator, std::string(want.label) == "-");
      if (!got.separator) {
        EXPECT_EQ(got.label, want.label);
      }
      EXPECT_EQ(got.shortcut, want.shortcut);
      EXPECT_TRUE(got.enabled);
    }
  }
}

TEST_F(MainWindowTest, EveryMenuItemSendsItsCommand) {
  struct Case {
    const char* menu;
    const char* item;
    uint32_t command;
  };
  // "About Orvik" is missing on purpose: it keeps the application object as its target, so the
  // recorder would never see it. The separators send nothing.
  const Case table[] = {
      {"Ctrl", "(Re)Connect", kMcrq},
      {"Ctrl", "New Email", kMnml},
      {"Ctrl", "Close", B_QUIT_REQUESTED},
      {"Group", "Update All", kMuga},
      {"Group", "Update Group", kMugg},
      {"Group", "Show New Groups", kMsng},
      {"Group", "Find in Group", kMfnd},
      {"Group", "Mark Thread Read", kMmtr},
      {"Group", "Mark Group Read", kMmgr},
      {"Group", "Mark Article Unread", kMmau},
      {"Group", "Rebuild from last read", kMfgr},
      {"Group", "Rebuild with last 500 articles", kMl3d},
      {"Group", "Rebuild full group", kMfga},
      {"Group", "Rebuild Kept Index", kMfki},
      {"Group", "Rebuild Sent Index", kMfsi},
      {"Group", "General Options", kMrot},
      {"Config", "Server and Auth.", kMccn},
      {"Config", "User ID info", kMusr},
      {"Config", "General Options", kMrot},
      {"Config", "Groups control", kMgls},
      {"Pest-Control", "Killfile Control", kMplk},
      {"Tools", "ROT-13", kMr13},
      {"Tools", "UUDecode a File", kMmud},
      {"Tools", "Knit k* Files", kMkit},
      {"Help", "Using Orvik", kMhrr},
  };
  // Before the recorder takes over: every item but "About Orvik" goes to the main window.
  {
    OrvikWin* main = MainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(OnWindowThread(main, [main] {
      for (int32_t m = 0; m < main->MenuBar->CountItems(); ++m) {
        BMenu* menu = main->MenuBar->SubmenuAt(m);
        for (int32_t i = 0; i < menu->CountItems(); ++i) {
          BMenuItem* item = menu->ItemAt(i);
          // A separator has no command, so its target says nothing.
          if (item->IsSeparator()) continue;
          // A null target means that the item falls back to the window its menu belongs to.
          BHandler* expected = item->Command() == B_ABOUT_REQUESTED ? be_app : nullptr;
          EXPECT_EQ(item->Target(), expected) << item->Label();
        }
      }
    }));
  }
  // Changes the targets, so the check above must come before it.
  RecordMenuCommands();
  for (const Case& c : table) {
    SCOPED_TRACE(std::string(c.menu) + " / " + c.item);
    // The menu is named along with the item because "General Options" occurs in two of them. The
    // quotes hold labels with spaces together, as in: menu Orvik "Ctrl" "New Email".
    std::string out =
        program_.Run(std::string("menu Orvik \"") + c.menu + "\" \"" + c.item + "\"\n");
    EXPECT_EQ(out, "ok\n");
    // Compares the whole list, so a command sent twice, or a second one beside it, fails as well.
    EXPECT_EQ(TakeRecorded(), std::vector<uint32_t>{c.command});
  }
}

// Two items share the shortcut 3: the command key gives one of them, and both stay reachable
// from their menus.
TEST_F(MainWindowTest, CommandKeyThreeTriggersOneOfItsTwoItems) {
  // With the recorder as target the commands are noted but not carried out, so no rebuild or
  // ROT-13 is started.
  RecordMenuCommands();
  EXPECT_EQ(program_.Run("menu Orvik Group \"Rebuild with last 500 articles\"\n"), "ok\n");
  EXPECT_EQ(TakeRecorded(), std::vector<uint32_t>{kMl3d});
  EXPECT_EQ(program_.Run("menu Orvik Tools ROT-13\n"), "ok\n");
  EXPECT_EQ(TakeRecorded(), std::vector<uint32_t>{kMr13});

  EXPECT_EQ(program_.Run("key Orvik 3\n"), "ok\n");
  std::vector<uint32_t> sent = TakeRecorded();
  // One press must send one command, not both. Which of the two wins is left open by the next
  // check.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0] == kMl3d || sent[0] == kMr13) << CodeText(sent[0]);
}

// "View Unread Only" follows "Start with View all" (bit 2 of the flags byte on the settings
// file's second line).
TEST(MainWindowSettings, ViewUnreadOnlyFollowsStartViewAll) {
  struct Case {
    const char* what;
    bool writeFile;
    int flags;
    int expected;
  };
  // The check box is on unless bit 2, of value 4, is set: 8 leaves it clear and gives 1, while 8 |
  // 4 = 12 sets it and gives 0. With no file the box is on too.
  const Case table[] = {
      {"no settings file", false, 0, 1},
      {"view unread only", true, 8, 1},
      {"start with view all", true, 8 | 4, 0},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // A harness per case, since the setting is looked at when the window is built and each case
    // needs a start of its own.
    ProgramHarness program;
    if (c.writeFile) {
      // The leading newline leaves the first line empty and puts the flags at the start of the
      // second. Neither 8 nor 12 is a newline (10), so the byte does not end its line early. The
      // file has to be written before Start.
      program.WriteDataFile(".orvikConfig",
                            "\n" + std::string(1, static_cast<char>(c.flags)) + "\n");
    }
    ASSERT_TRUE(program.Start());
    auto window = program.Display().FindWindow("Orvik");
    ASSERT_NE(window, nullptr);
    std::vector<Placed> placed;
    // The entries point into `window`'s picture, which stays in scope until the checks are done.
    Flatten(*window->root, 0, 0, &placed);
    auto check = std::find_if(placed.begin(), placed.end(),
                              [](const Placed& p) { return p.control->name == "Unread"; });
    ASSERT_NE(check, placed.end());
    EXPECT_EQ(check->control->value, c.expected);
    // Ends this program before the next case starts another in the same process.
    EXPECT_TRUE(program.Quit());
  }
}

}  // namespace
