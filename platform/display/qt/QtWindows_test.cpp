// Windows on the Qt display: their kinds, the close box, a busy window beside a responsive one,
// alerts answered from the keyboard, the file panel and the clipboard.
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/app/Clipboard.h"
#include "platform/display/qt/QtAlertDialog.h"
#include "platform/display/qt/QtTestSupport.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Button.h"
#include "platform/interface/FilePanel.h"
#include "platform/interface/StringView.h"
#include "platform/storage/EntryRef.h"

namespace {

using qttest::PumpFor;
using qttest::PumpUntil;
using qttest::RecordingWindow;

// kSlow sends a window's handler into its sleep. kPressed is what both buttons post, so a window's
// Count(kPressed) tells how many clicks it has handled.
constexpr uint32_t kSlow = FourCharCode("slow");
constexpr uint32_t kPressed = FourCharCode("pres");

// Finds alerts and file panels among Qt's top-level widgets by object name, since they are dialogs
// and not program windows that Open could return. The alert tests with parameters inherit these
// helpers.
class QtWindowsTest : public qttest::QtDisplayTest {
 protected:
  // The dialog with that object name on screen, or null.
  static QDialog* VisibleDialog(const char* name) {
    // The top-level widgets include hidden ones. The visibility check makes a dialog that was
    // closed but not yet deleted count as gone, which the tests' last waits for null rely on.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      if (dialog != nullptr && dialog->objectName() == name && dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  // The alert dialog on screen, once there is one.
  static QDialog* WaitForDialog(const char* name) {
    QDialog* found = nullptr;
    // The condition stores what it finds, so found is still null when the wait runs out; callers
    // assert on it before using the dialog.
    PumpUntil([&] { return (found = VisibleDialog(name)) != nullptr; });
    return found;
  }
};

TEST_F(QtWindowsTest, WindowKindsBecomeQtWindowFlags) {
  auto* panel = new RecordingWindow(BRect(490, 15, 640, 67), "NStat", B_FLOATING_WINDOW,
                                    B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_RESIZABLE |
                                        B_AVOID_FOCUS);
  auto* dialog = new RecordingWindow(BRect(100, 100, 399, 249), "Settings", B_MODAL_WINDOW,
                                     B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
  auto* plain = new RecordingWindow(BRect(40, 50, 630, 460), "Orvik", B_TITLED_WINDOW, 0);
  display::QtWindow* shownPanel = Open(panel);
  display::QtWindow* shownPlain = Open(plain);
  ASSERT_TRUE(shownPanel && shownPlain);

  Qt::WindowFlags flags = shownPanel->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
  // The window type is a group of bits, and Qt::Tool shares some of them with other types. Testing
  // single flags would not tell them apart, so the masked value is compared whole.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(shownPanel->minimumSize(), shownPanel->maximumSize());
  // Both edges of a BRect belong to it, so each side is one pixel longer than the difference: 640
  // - 490 + 1 = 151 wide and 67 - 15 + 1 = 53 high.
  EXPECT_EQ(shownPanel->geometry(), QRect(490, 15, 151, 53));
  EXPECT_EQ(shownPanel->windowTitle(), "NStat");

  EXPECT_TRUE(shownPlain->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(shownPlain->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  // A resizable window takes its limits from the state's least and greatest sizes; only the fixed
  // ones have equal minimum and maximum.
  EXPECT_NE(shownPlain->minimumSize(), shownPlain->maximumSize());
  EXPECT_EQ(shownPlain->windowModality(), Qt::NonModal);

  display::QtWindow* shownDialog = Open(dialog);
  ASSERT_NE(shownDialog, nullptr);
  EXPECT_EQ(shownDialog->windowModality(), Qt::ApplicationModal);
  EXPECT_FALSE(shownDialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(shownDialog->size(), QSize(300, 150));
  EXPECT_EQ(shownDialog->minimumSize(), shownDialog->maximumSize());
  // While the modal window is up, the others take no input.
  EXPECT_TRUE(QApplication::activeModalWidget() == shownDialog);
}

// The close box asks the program; a window that refuses stays open.
TEST_F(QtWindowsTest, CloseBoxAsksTheWindow) {
  auto* window = new RecordingWindow(BRect(50, 50, 249, 149), "Compose");
  window->mayQuit = false;
  display::QtWindow* shown = Open(window);
  ASSERT_NE(shown, nullptr);
  // Taken while the window is surely there: after the second close the wait looks the window up by
  // id alone and touches neither pointer.
  uint64_t id = window->WindowId();

  // QtWindow ignores the close event and sends kClose instead, so close() returns false even when
  // the program will agree to quit.
  EXPECT_FALSE(shown->close());  // a real close event, as the window manager sends
  ASSERT_TRUE(PumpUntil([&] { return window->quitAsked.load() == 1; }));
  // That nothing closes cannot be waited for as a condition, so a wrong close gets some time to
  // show before the checks.
  PumpFor(100);
  EXPECT_EQ(display_->WindowWidget(id), shown);
  EXPECT_TRUE(shown->isVisible());

  window->mayQuit = true;
  shown->close();
  EXPECT_TRUE(PumpUntil([&] { return display_->WindowWidget(id) == nullptr; }));
}

// A window whose thread is busy keeps its last picture; the other windows go on taking input
// and showing their new pictures meanwhile.
TEST_F(QtWindowsTest, BusyWindowDoesNotHoldUpAnother) {
  // Atomic because the slow window's handler and this thread both use them: busy is true just
  // while the handler runs, and release ends its sleep early.
  std::atomic<bool> busy{false};
  std::atomic<bool> release{false};
  auto* slow = new RecordingWindow(BRect(10, 10, 209, 109), "Slow");
  slow->onMessage = [&](BMessage* message) {
    if (message->what != kSlow) return;
    busy = true;
    // Two seconds at most, or until the test has seen what it needs.
    for (int i = 0; i < 200 && !release.load(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    busy = false;
  };
  auto* slowButton = new BButton(BRect(10, 10, 109, 34), "go", "Go", new BMessage(kPressed));
  slow->AddChild(slowButton);
  auto* quick = new RecordingWindow(BRect(250, 10, 449, 109), "Quick");
  auto* button = new BButton(BRect(10, 10, 109, 34), "press", "Press", new BMessage(kPressed));
  auto* line = new BStringView(BRect(10, 50, 180, 70), "line", "before");
  quick->AddChild(button);
  quick->AddChild(line);
  display::QtWindow* shownSlow = Open(slow);
  display::QtWindow* shownQuick = Open(quick);
  ASSERT_TRUE(shownSlow && shownQuick);
  auto* push = Widget<QPushButton>(shownQuick, "press");
  auto* label = Widget<QLabel>(shownQuick, "line");
  auto* slowPush = Widget<QPushButton>(shownSlow, "go");
  ASSERT_TRUE(push && label && slowPush);

  slow->PostMessage(kSlow);
  // The clicks must come after the handler has begun; otherwise the slow window could take its own
  // press first and the test would show nothing.
  ASSERT_TRUE(PumpUntil([&] { return busy.load(); }));
  QTest::mouseClick(slowPush, Qt::LeftButton);  // waits in the busy window's queue
  QTest::mouseClick(push, Qt::LeftButton);
  bool handled = PumpUntil([&] { return quick->Count(kPressed) == 1; }, 5000);
  // Sampled right after the wait. If the press got through only once the handler had ended, busy
  // is false here, so the longer limit of 5000 cannot hide a hold-up.
  bool handledWhileBusy = handled && busy.load();
  // A worker thread changes the quick window; its picture shows while the other is still busy.
  std::thread([&] { Change(quick, [&] { line->SetText("after"); }); }).join();
  bool repainted = PumpUntil([&] { return label->text() == "after"; }, 5000);
  bool repaintedWhileBusy = repainted && busy.load();
  release = true;
  EXPECT_TRUE(handledWhileBusy);
  EXPECT_TRUE(repaintedWhileBusy);
  // The click made during the busy time was kept in the queue and is handled once the handler
  // returns.
  EXPECT_TRUE(PumpUntil([&] { return slow->Count(kPressed) == 1; }));
}

struct AlertKeyCase {
  const char* name;
  int escapeShortcut;  // the button SetShortcut gives Escape, or -1
  Qt::Key key;
  // The index Go returns, counted from 0 in the order the labels are given: No is 0, Later 1, Yes
  // 2.
  int32_t expected;
};

class QtAlertKeysTest : public QtWindowsTest,
                        public ::testing::WithParamInterface<AlertKeyCase> {};

// Go blocks only its own thread and returns the button chosen from the keyboard.
TEST_P(QtAlertKeysTest, KeyChoosesTheButton) {
  const AlertKeyCase& param = GetParam();
  std::promise<int32_t> chosen;
  std::future<int32_t> answer = chosen.get_future();
  // Go waits for the answer, while this thread has to pump Qt's events for the dialog to appear
  // and take the key; hence a thread of its own for the asker.
  std::thread asker([&] {
    auto* alert = new BAlert("Orvik", "Resend the unsent article?", "No", "Later", "Yes");
    if (param.escapeShortcut >= 0) alert->SetShortcut(param.escapeShortcut, B_ESCAPE);
    chosen.set_value(alert->Go());
  });
  QDialog* dialog = WaitForDialog("alert");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Orvik");
  EXPECT_NE(dialog->findChild<QLabel*>("icon"), nullptr);  // an information alert
  ASSERT_NE(dialog->findChild<QPushButton*>("button2"), nullptr);
  QTest::keyClick(dialog, param.key);
  // A wait of zero seconds only polls the future, so events go on being handled between the looks.
  // Calling get() here would stop the GUI thread instead.
  bool answered = PumpUntil([&] {
    return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  // Must come before join, which would otherwise wait without end for a Go that nobody answers.
  if (!answered) dialog->findChild<QPushButton*>("button0")->click();  // frees the asker
  asker.join();
  ASSERT_TRUE(answered);
  EXPECT_EQ(answer.get(), param.expected);
  ASSERT_EQ(display_->Alerts().size(), 1u);
  EXPECT_EQ(display_->Alerts()[0].answer, param.expected);
  EXPECT_TRUE(PumpUntil([&] { return VisibleDialog("alert") == nullptr; }));
}

// With no shortcut set, Escape picks the first button (0). Giving Escape to button 1 moves the
// answer to Later. Return picks the last button, 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, QtAlertKeysTest,
    ::testing::Values(AlertKeyCase{"EscapeFirst", -1, Qt::Key_Escape, 0},
                      AlertKeyCase{"EscapeMoved", 1, Qt::Key_Escape, 1},
                      AlertKeyCase{"EnterDefault", -1, Qt::Key_Return, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A script's answer closes the alert that is on screen; an empty alert has no icon.
TEST_F(QtWindowsTest, ScriptAnswersTheAlertOnScreen) {
  std::promise<int32_t> chosen;
  std::future<int32_t> answer = chosen.get_future();
  std::thread asker([&] {
    auto* alert = new BAlert("Orvik", "Quit now?", "Cancel", "Quit", nullptr, B_WIDTH_AS_USUAL,
                             B_EMPTY_ALERT);
    chosen.set_value(alert->Go());
  });
  QDialog* dialog = WaitForDialog("alert");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>("icon"), nullptr);
  // A refused answer leaves the alert waiting, so the next line can still answer it.
  EXPECT_FALSE(display_->QueueAlertAnswer("Maybe"));  // no such button
  EXPECT_TRUE(display_->QueueAlertAnswer("Quit"));
  // This wait handles no Qt events, so a queued answer has to free Go without the GUI loop. The
  // dialog itself is seen to go only in the pumping at the end.
  bool answered = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  asker.join();
  ASSERT_TRUE(answered);
  EXPECT_EQ(answer.get(), 1);
  EXPECT_TRUE(PumpUntil([&] { return VisibleDialog("alert") == nullptr; }));
}

// The panel does not block anyone; the chosen file, or the cancel, reaches the panel's target.
TEST_F(QtWindowsTest, FilePanelAnswersItsTarget) {
  std::string dir = ::testing::TempDir() + "qt-panel";
  std::filesystem::create_directories(dir);
  std::string file = dir + "/part1.uue";
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the panel looks for it.
  std::ofstream(file) << "begin 644 x\n";
  // Guards chosen, which the window's handler fills and this thread reads.
  std::mutex mutex;
  std::vector<std::string> chosen;
  auto* window = new RecordingWindow(BRect(50, 50, 249, 149), "Decode");
  window->onMessage = [&](BMessage* message) {
    entry_ref ref;
    std::lock_guard<std::mutex> lock(mutex);
    // Refs are read by index until one is missing: with one file chosen, index 0 succeeds and
    // index 1 ends the loop.
    for (int32_t i = 0; message->FindRef("refs", i, &ref) == B_OK; ++i) chosen.push_back(ref.path);
  };
  ASSERT_NE(Open(window), nullptr);
  BMessenger target(window);
  {
    // The panel object ends with this block while its dialog is still to be answered. The target
    // is declared outside, so it outlives both panels.
    BFilePanel panel(B_OPEN_PANEL, &target, nullptr, 0, false);
    panel.SetPanelDirectory(dir.c_str());
    panel.Show();
  }
  auto* dialog = qobject_cast<QFileDialog*>(WaitForDialog("filepanel"));
  ASSERT_NE(dialog, nullptr);
  // The object name Qt gives the name field of its own file dialog; a native dialog would have no
  // such child.
  auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  // Typed without its directory, so it is found only if SetPanelDirectory took effect.
  QTest::keyClicks(name, "part1.uue");
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_TRUE(PumpUntil([&] { return window->Count(B_REFS_RECEIVED) == 1; }));
  {
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(chosen.size(), 1u);
    // Only the file name is compared, so the directory may come back spelled differently.
    EXPECT_EQ(std::filesystem::path(chosen[0]).filename(), "part1.uue");
  }

  {
    BFilePanel panel(B_OPEN_PANEL, &target);
    panel.Show();
  }
  dialog = qobject_cast<QFileDialog*>(WaitForDialog("filepanel"));
  ASSERT_NE(dialog, nullptr);
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_TRUE(PumpUntil([&] { return window->Count(B_CANCEL) == 1; }));
}

TEST_F(QtWindowsTest, ClipboardIsTheSystemClipboard) {
  std::thread([] {
    // The text is replaced under the lock, and Commit hands it over before the lock is released.
    be_clipboard->Lock();
    be_clipboard->Clear();
    be_clipboard->SetText("Nu nyyrf");
    be_clipboard->Commit();
    be_clipboard->Unlock();
  }).join();
  EXPECT_TRUE(PumpUntil([] { return QGuiApplication::clipboard()->text() == "Nu nyyrf"; }));
  QGuiApplication::clipboard()->setText("from another program");
  std::string seen;
  EXPECT_TRUE(PumpUntil([&] {
    // Each poll reads in a fresh thread and joins it before comparing, so seen is never read while
    // it is being written.
    std::thread([&] { seen = be_clipboard->Text(); }).join();
    return seen == "from another program";
  }));
}

}  // namespace
