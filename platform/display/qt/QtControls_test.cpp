// Each kind of control on the Qt display: drawn from the window's state, driven with Qt's own
// input events, and the program window receiving what the user did.
#include <QAction>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "platform/display/qt/QtTestSupport.h"
#include "platform/interface/Box.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/Menu.h"
#include "platform/interface/RadioButton.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/StringView.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"

namespace {

using qttest::PumpFor;
using qttest::PumpUntil;
using qttest::RecordingWindow;

constexpr uint32_t kPressed = FourCharCode("pres");
constexpr uint32_t kToggled = FourCharCode("togl");
constexpr uint32_t kPicked = FourCharCode("pick");
constexpr uint32_t kEntered = FourCharCode("entr");
constexpr uint32_t kEdited = FourCharCode("edit");
constexpr uint32_t kMenuNew = FourCharCode("mnew");
constexpr uint32_t kMenuOff = FourCharCode("moff");

class QtControlsTest : public qttest::QtDisplayTest {
 protected:
  void SetUp() override {
    QtDisplayTest::SetUp();
    window_ = new RecordingWindow(BRect(50, 50, 449, 349), "Controls");
  }
  RecordingWindow* window_ = nullptr;
};

TEST_F(QtControlsTest, ButtonClickSendsItsMessageAndFollowsTheProgramsLabel) {
  auto* button = new BButton(BRect(10, 10, 109, 34), "QButton", "Close", new BMessage(kPressed));
  auto* off = new BButton(BRect(120, 10, 219, 34), "Off", "Off", new BMessage(kPressed));
  off->SetEnabled(false);
  window_->AddChild(button);
  window_->AddChild(off);
  display::QtWindow* shown = Open(window_);
  ASSERT_NE(shown, nullptr);
  auto* push = Widget<QPushButton>(shown, "QButton");
  auto* disabled = Widget<QPushButton>(shown, "Off");
  ASSERT_TRUE(push && disabled);
  EXPECT_EQ(push->text(), "Close");
  EXPECT_EQ(push->geometry(), QRect(10, 10, 100, 25));  // both edges of the frame count
  EXPECT_FALSE(disabled->isEnabled());

  QTest::mouseClick(push, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return window_->Count(kPressed) == 1; }));
  QTest::mouseClick(disabled, Qt::LeftButton);
  PumpFor(100);
  EXPECT_EQ(window_->Count(kPressed), 1);

  Change(window_, [&] { button->SetLabel("Abandon"); });
  EXPECT_TRUE(PumpUntil([&] { return push->text() == "Abandon"; }));
  EXPECT_EQ(window_->Count(kPressed), 1);  // the program's change is not input
}

// The widget shows the program's value: a click asks the program, whose answer comes back.
TEST_F(QtControlsTest, CheckBoxShowsTheProgramsValue) {
  auto* box = new BCheckBox(BRect(10, 10, 200, 30), "sig", "Add signature", new BMessage(kToggled));
  window_->AddChild(box);
  display::QtWindow* shown = Open(window_);
  auto* check = Widget<QCheckBox>(shown, "sig");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->text(), "Add signature");
  EXPECT_FALSE(check->isChecked());

  // On the box itself: the middle of the widget lies beyond the label in a small font.
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
  ASSERT_TRUE(PumpUntil([&] { return window_->Count(kToggled) == 1; }));
  EXPECT_EQ(window_->Messages().back().value, 1);
  EXPECT_TRUE(PumpUntil([&] { return check->isChecked(); }));
  window_->Lock();
  EXPECT_EQ(box->Value(), B_CONTROL_ON);
  window_->Unlock();

  Change(window_, [&] { box->SetValue(B_CONTROL_OFF); });
  EXPECT_TRUE(PumpUntil([&] { return !check->isChecked(); }));
  EXPECT_EQ(window_->Count(kToggled), 1);
}

TEST_F(QtControlsTest, RadioButtonsAreGroupedByTheirParentView) {
  auto* first = new BView(BRect(0, 0, 199, 99), "first", B_FOLLOW_NONE, 0);
  auto* second = new BView(BRect(200, 0, 399, 99), "second", B_FOLLOW_NONE, 0);
  auto* a = new BRadioButton(BRect(5, 5, 150, 25), "a", "All", new BMessage(kPicked));
  auto* b = new BRadioButton(BRect(5, 30, 150, 50), "b", "Unread", new BMessage(kPicked));
  auto* c = new BRadioButton(BRect(5, 5, 150, 25), "c", "Other", new BMessage(kPicked));
  a->SetValue(B_CONTROL_ON);
  c->SetValue(B_CONTROL_ON);
  first->AddChild(a);
  first->AddChild(b);
  second->AddChild(c);
  window_->AddChild(first);
  window_->AddChild(second);
  display::QtWindow* shown = Open(window_);
  auto* radioA = Widget<QRadioButton>(shown, "a");
  auto* radioB = Widget<QRadioButton>(shown, "b");
  auto* radioC = Widget<QRadioButton>(shown, "c");
  ASSERT_TRUE(radioA && radioB && radioC);
  EXPECT_TRUE(radioA->isChecked());

  // At the button's indicator: a radio button takes clicks on its indicator and label only.
  QTest::mouseClick(radioB, Qt::LeftButton, {}, QPoint(6, radioB->height() / 2));
  ASSERT_TRUE(PumpUntil([&] { return radioB->isChecked() && !radioA->isChecked(); }));
  EXPECT_TRUE(radioC->isChecked());  // another view's group is left alone
  EXPECT_EQ(window_->Count(kPicked), 1);
  window_->Lock();
  EXPECT_EQ(a->Value(), B_CONTROL_OFF);
  EXPECT_EQ(b->Value(), B_CONTROL_ON);
  window_->Unlock();
}

TEST_F(QtControlsTest, TextControlTypingReachesTheProgramAndEnterCommits) {
  auto* field = new BTextControl(BRect(10, 10, 309, 30), "server", "Server:", "news.example",
                                 new BMessage(kEntered));
  field->SetDivider(80);
  field->SetModificationMessage(new BMessage(kEdited));
  window_->AddChild(field);
  display::QtWindow* shown = Open(window_);
  auto* edit = Widget<QLineEdit>(shown, "server-field");
  ASSERT_NE(edit, nullptr);
  auto* label = edit->parentWidget()->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Server:");
  EXPECT_EQ(edit->geometry().left(), 80);  // the field starts at the divider
  EXPECT_EQ(edit->text(), "news.example");

  edit->selectAll();
  QTest::keyClicks(edit, "127.0.0.1");
  ASSERT_TRUE(PumpUntil([&] {
    window_->Lock();
    std::string text = field->Text();
    window_->Unlock();
    return text == "127.0.0.1";
  }));
  EXPECT_EQ(edit->text(), "127.0.0.1");  // the echoes did not undo any typing
  EXPECT_GE(window_->Count(kEdited), 1);
  EXPECT_EQ(window_->Count(kEntered), 0);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(PumpUntil([&] { return window_->Count(kEntered) == 1; }));

  Change(window_, [&] { field->SetText("nntp.example"); });
  EXPECT_TRUE(PumpUntil([&] { return edit->text() == "nntp.example"; }));
}

// The display never gets a hidden field's text: it shows bullets and, when the program filled
// the field (a stored password), stand-ins that the first key clears, so that they never become
// the password.
TEST_F(QtControlsTest, HiddenFieldKeepsThePasswordFromTheDisplay) {
  auto* typed = new BTextControl(BRect(10, 10, 309, 30), "pass", "Password:", "", nullptr);
  auto* stored = new BTextControl(BRect(10, 40, 309, 60), "saved", "Saved:", "stored", nullptr);
  typed->HideTyping(true);
  stored->HideTyping(true);
  window_->AddChild(typed);
  window_->AddChild(stored);
  display::QtWindow* shown = Open(window_);
  auto* typedEdit = Widget<QLineEdit>(shown, "pass-field");
  auto* storedEdit = Widget<QLineEdit>(shown, "saved-field");
  ASSERT_TRUE(typedEdit && storedEdit);
  EXPECT_EQ(typedEdit->echoMode(), QLineEdit::Password);
  auto programText = [&](BTextControl* field) {
    window_->Lock();
    std::string text = field->Text();
    window_->Unlock();
    return text;
  };

  QTest::keyClicks(typedEdit, "secret");
  ASSERT_TRUE(PumpUntil([&] { return programText(typed) == "secret"; }));
  PumpFor(50);
  EXPECT_EQ(typedEdit->text(), "secret");  // the pictures' stand-ins did not replace the typing

  EXPECT_EQ(storedEdit->text(), "******");
  QTest::keyClicks(storedEdit, "new");
  EXPECT_TRUE(PumpUntil([&] { return programText(stored) == "new"; })) << programText(stored);
  QTest::keyClick(storedEdit, Qt::Key_Backspace);
  EXPECT_TRUE(PumpUntil([&] { return programText(stored) == "ne"; })) << programText(stored);
}

TEST_F(QtControlsTest, TextViewShowsRunsAndTypingReachesTheProgram) {
  auto* view = new BTextView(BRect(10, 10, 309, 209), "body", BRect(0, 0, 290, 190));
  view->SetStylable(true);
  view->SetText("plain fixed");
  rgb_color red = make_color(200, 0, 0);
  view->SetFontAndColor(6, 11, be_fixed_font, B_FONT_ALL, &red);
  window_->AddChild(view);
  display::QtWindow* shown = Open(window_);
  auto* edit = Widget<QTextEdit>(shown, "body");
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return edit->toPlainText() == "plain fixed"; }));
  QTextCursor cursor(edit->document());
  cursor.setPosition(8);
  QTextCharFormat fixed = cursor.charFormat();
  EXPECT_EQ(fixed.foreground().color(), QColor(200, 0, 0));
  // The run asks for the system's fixed font; whether the machine has a fixed-pitch face for it
  // is up to its fonts, not to the view.
  const std::string fixedFamily =
      QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toStdString();
  EXPECT_EQ(fixed.font().family().toStdString(), fixedFamily);
  cursor.setPosition(2);
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 0, 0));
  EXPECT_NE(cursor.charFormat().font().family().toStdString(), fixedFamily);
  EXPECT_FALSE(edit->isReadOnly());

  edit->moveCursor(QTextCursor::End);
  QTest::keyClicks(edit, " text");
  EXPECT_TRUE(PumpUntil([&] {
    window_->Lock();
    std::string text = view->Text();
    window_->Unlock();
    return text == "plain fixed text";
  }));

  Change(window_, [&] { view->MakeEditable(false); });
  EXPECT_TRUE(PumpUntil([&] { return edit->isReadOnly(); }));
}

TEST_F(QtControlsTest, StringViewsAndBoxesShowTheirTextsAndColours) {
  auto* box = new BBox(BRect(10, 10, 209, 109), "frame");
  box->SetLabel("Identity");
  auto* plain = new BBox(BRect(220, 10, 389, 109), "plainbox", B_FOLLOW_NONE, 0, B_PLAIN_BORDER);
  auto* line = new BStringView(BRect(5, 20, 180, 40), "line1", "i: Connecting");
  line->SetHighColor(make_color(0, 128, 0));
  line->SetAlignment(B_ALIGN_RIGHT);
  box->AddChild(line);
  window_->AddChild(box);
  window_->AddChild(plain);
  display::QtWindow* shown = Open(window_);
  auto* group = Widget<QGroupBox>(shown, "frame");
  auto* frame = Widget<QFrame>(shown, "plainbox");
  auto* label = Widget<QLabel>(shown, "line1");
  ASSERT_TRUE(group && frame && label);
  EXPECT_EQ(group->title(), "Identity");
  EXPECT_EQ(frame->frameShape(), QFrame::Box);
  EXPECT_EQ(label->parentWidget(), group);  // children sit in the box, in its coordinates
  EXPECT_EQ(label->geometry(), QRect(5, 20, 176, 21));
  EXPECT_EQ(label->text(), "i: Connecting");
  EXPECT_TRUE(label->alignment() & Qt::AlignRight);
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 128, 0));

  Change(window_, [&] { line->SetText("i: Connected"); });
  EXPECT_TRUE(PumpUntil([&] { return label->text() == "i: Connected"; }));
  Change(window_, [&] { line->Hide(); });
  EXPECT_TRUE(PumpUntil([&] { return label->isHidden(); }));
}

TEST_F(QtControlsTest, MenuShortcutsAndItemsSendTheirMessages) {
  auto* bar = new BMenuBar(BRect(0, 0, 399, 18), "menubar");
  auto* menu = new BMenu("Group");
  menu->AddItem(new BMenuItem("New Article", new BMessage(kMenuNew), 'N'));
  menu->AddSeparatorItem();
  auto* off = new BMenuItem("Update All", new BMessage(kMenuOff), 'U');
  off->SetEnabled(false);
  menu->AddItem(off);
  bar->AddItem(menu);
  window_->AddChild(bar);
  display::QtWindow* shown = Open(window_);
  auto* menuBar = Widget<QMenuBar>(shown, "menubar");
  ASSERT_NE(menuBar, nullptr);
  ASSERT_EQ(menuBar->actions().size(), 1);
  QMenu* group = menuBar->actions()[0]->menu();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), "Group");
  QList<QAction*> items = group->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), "New Article");
  EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_FALSE(items[2]->isEnabled());

  // Shortcuts work in the active window; on a real X server it becomes active some time after it
  // was asked to.
  shown->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
  QTest::keyClick(shown, Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(PumpUntil([&] { return window_->Count(kMenuNew) == 1; }));
  QTest::keyClick(shown, Qt::Key_U, Qt::ControlModifier);
  PumpFor(100);
  EXPECT_EQ(window_->Count(kMenuOff), 0);

  Change(window_, [&] { off->SetEnabled(true); });
  ASSERT_TRUE(PumpUntil([&] { return items[2]->isEnabled(); }));  // updated in place
  QTest::keyClick(shown, Qt::Key_U, Qt::ControlModifier);
  EXPECT_TRUE(PumpUntil([&] { return window_->Count(kMenuOff) == 1; }));
}

// Qt runs none of the actions that share a shortcut; the window runs the first item with the key
// that can be chosen, menus from left to right and items from top to bottom, as the program's
// own key handling does. Every item still shows its key.
TEST_F(QtControlsTest, ItemsSharingAShortcutRunTheFirstInMenuOrder) {
  constexpr uint32_t kRebuild = FourCharCode("Ml3d");
  constexpr uint32_t kGroupOptions = FourCharCode("Mgop");
  constexpr uint32_t kConfigOptions = FourCharCode("Mcop");
  constexpr uint32_t kRot13 = FourCharCode("Mr13");
  auto* bar = new BMenuBar(BRect(0, 0, 399, 18), "menubar");
  auto* group = new BMenu("Group");
  group->AddItem(new BMenuItem("Rebuild with last 500 articles", new BMessage(kRebuild), '3'));
  auto* groupOptions = new BMenuItem("General Options", new BMessage(kGroupOptions), 'O');
  group->AddItem(groupOptions);
  auto* config = new BMenu("Config");
  config->AddItem(new BMenuItem("General Options", new BMessage(kConfigOptions), 'O'));
  auto* tools = new BMenu("Tools");
  tools->AddItem(new BMenuItem("ROT-13", new BMessage(kRot13), '3'));
  for (BMenu* menu : {group, config, tools}) bar->AddItem(menu);
  window_->AddChild(bar);
  display::QtWindow* shown = Open(window_);
  auto* menuBar = Widget<QMenuBar>(shown, "menubar");
  ASSERT_NE(menuBar, nullptr);
  ASSERT_EQ(menuBar->actions().size(), 3);
  QList<QAction*> shownItems;
  for (QAction* menu : menuBar->actions()) shownItems += menu->menu()->actions();
  ASSERT_EQ(shownItems.size(), 4);
  const QKeySequence keys[] = {
      QKeySequence(Qt::CTRL | Qt::Key_3), QKeySequence(Qt::CTRL | Qt::Key_O),
      QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::Key_3)};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shownItems[i]->shortcut(), keys[i]) << i;

  shown->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
  QTest::keyClick(shown, Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(PumpUntil([&] { return window_->Count(kGroupOptions) == 1; }));
  QTest::keyClick(shown, Qt::Key_3, Qt::ControlModifier);
  ASSERT_TRUE(PumpUntil([&] { return window_->Count(kRebuild) == 1; }));
  PumpFor(100);
  EXPECT_EQ(window_->Count(kConfigOptions), 0);
  EXPECT_EQ(window_->Count(kRot13), 0);

  // With the first item off, the key runs the next.
  Change(window_, [&] { groupOptions->SetEnabled(false); });
  ASSERT_TRUE(PumpUntil([&] { return !shownItems[1]->isEnabled(); }));
  QTest::keyClick(shown, Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(PumpUntil([&] { return window_->Count(kConfigOptions) == 1; }));
  EXPECT_EQ(window_->Count(kGroupOptions), 1);
}

TEST_F(QtControlsTest, ScrollBarHasTheRangeAndSetsTheProgramsValue) {
  auto* bar = new BScrollBar(BRect(10, 10, 24, 209), "bar", nullptr, 0, 50, B_VERTICAL);
  window_->AddChild(bar);
  display::QtWindow* shown = Open(window_);
  auto* scroll = Widget<QScrollBar>(shown, "bar");
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->orientation(), Qt::Vertical);
  EXPECT_EQ(scroll->maximum(), 50);
  scroll->setFocus();
  QTest::keyClick(scroll, Qt::Key_End);
  EXPECT_TRUE(PumpUntil([&] {
    window_->Lock();
    float value = bar->Value();
    window_->Unlock();
    return value == 50;
  }));
  Change(window_, [&] { bar->SetRange(0, 20); });
  EXPECT_TRUE(PumpUntil([&] { return scroll->maximum() == 20 && scroll->value() == 20; }));
}

TEST_F(QtControlsTest, FocusMovesBothWays) {
  auto* first = new BTextControl(BRect(10, 10, 309, 30), "first", "First:", "", nullptr);
  auto* second = new BTextControl(BRect(10, 40, 309, 60), "second", "Second:", "", nullptr);
  window_->AddChild(first);
  window_->AddChild(second);
  display::QtWindow* shown = Open(window_);
  auto* firstEdit = Widget<QLineEdit>(shown, "first-field");
  auto* secondEdit = Widget<QLineEdit>(shown, "second-field");
  ASSERT_TRUE(firstEdit && secondEdit);
  shown->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(shown));

  Change(window_, [&] { second->MakeFocus(true); });
  EXPECT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == secondEdit; }))
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                      : std::string("none"))
      << " active " << (QApplication::activeWindow() == shown);

  QTest::mouseClick(firstEdit, Qt::LeftButton);
  EXPECT_TRUE(PumpUntil([&] {
    window_->Lock();
    bool focused = first->IsFocus();
    window_->Unlock();
    return focused;
  }));
}

// A window that becomes active gets a focus from Qt (its first field), which once went to the
// program as the user's: it overrode a focus the program had set meanwhile, and the program's
// field lost it. The program's focus stands.
TEST_F(QtControlsTest, ActivationKeepsTheProgramsFocus) {
  auto* first = new BTextControl(BRect(10, 10, 309, 30), "first", "First:", "", nullptr);
  auto* second = new BTextControl(BRect(10, 40, 309, 60), "second", "Second:", "", nullptr);
  window_->AddChild(first);
  window_->AddChild(second);
  display::QtWindow* shown = Open(window_);
  auto* firstEdit = Widget<QLineEdit>(shown, "first-field");
  auto* secondEdit = Widget<QLineEdit>(shown, "second-field");
  ASSERT_TRUE(firstEdit && secondEdit);
  shown->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
  // The program's first field had the focus, then none; Qt keeps it in the first field.
  Change(window_, [&] { first->MakeFocus(true); });
  ASSERT_TRUE(PumpUntil([&] { return firstEdit->hasFocus(); }));
  Change(window_, [&] { first->MakeFocus(false); });
  PumpFor(100);
  // Another window takes the activation away.
  QWidget other;
  other.setWindowTitle("Other");
  other.setGeometry(500, 50, 100, 100);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

  // The window is activated while its thread cannot take input yet; the program then moves its
  // focus, and only afterwards gets to what the activation did.
  window_->Lock();
  shown->activateWindow();
  bool active = QTest::qWaitForWindowActive(shown);
  second->MakeFocus(true);
  window_->Unlock();
  ASSERT_TRUE(active);
  EXPECT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == secondEdit; }));
  PumpFor(200);
  EXPECT_EQ(QApplication::focusWidget(), secondEdit);
  window_->Lock();
  EXPECT_TRUE(second->IsFocus());
  EXPECT_FALSE(first->IsFocus());
  window_->Unlock();
}

}  // namespace
