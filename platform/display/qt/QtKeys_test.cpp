// Keys on the Qt display: the script driver's `press` types into the widget that has the focus
// as the keyboard does, and what the widget makes of the key reaches the program; keys no widget
// takes go to the program's focused view.
#include <QTableView>
#include <QTextEdit>
#include <sstream>

#include "platform/display/qt/QtTestSupport.h"
#include "platform/display/script/ScriptDriver.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/ListItem.h"
#include "platform/interface/ListView.h"
#include "platform/interface/TextView.h"

namespace {

// A view that keeps the keys it gets.
class KeyView : public BView {
 public:
  KeyView() : BView(BRect(5, 160, 100, 200), "keyview", B_FOLLOW_NONE, B_NAVIGABLE) {}
  void KeyDown(const char* bytes, int32_t numBytes) override {
    keys += std::string(bytes, static_cast<size_t>(numBytes));
  }
  std::string keys;  // read under the window's lock
};

// A window with a list of five groups, an editable text view and a view of the program's own.
class QtKeysTest : public qttest::QtDisplayTest {
 protected:
  static constexpr uint32_t kPicked = FourCharCode("pick");
  static constexpr uint32_t kOpened = FourCharCode("open");

  void SetUp() override {
    QtDisplayTest::SetUp();
    driver_ = std::make_unique<display::ScriptDriver>(*display_, display::ScriptDriver::Hooks{});
    window_ = new qttest::RecordingWindow(BRect(50, 50, 449, 299), "Keys");
    list_ = new BListView(BRect(5, 5, 200, 150), "klist");
    list_->SetSelectionMessage(new BMessage(kPicked));
    list_->SetInvocationMessage(new BMessage(kOpened));
    for (const char* name : {"alt.test", "comp.lang.c", "local.test", "misc.misc", "rec.pets"}) {
      items_.push_back(new BStringItem(name));
      list_->AddItem(items_.back());
    }
    text_ = new BTextView(BRect(210, 5, 390, 150), "ktext", BRect(0, 0, 180, 145));
    keyView_ = new KeyView;
    window_->AddChild(list_);
    window_->AddChild(text_);
    window_->AddChild(keyView_);
    shown_ = Open(window_);
  }
  void TearDown() override {
    QtDisplayTest::TearDown();
    for (BListItem* item : items_) delete item;
  }

  std::string Run(const std::string& line) {
    std::ostringstream out;
    driver_->Execute(line, out);
    return out.str();
  }
  // Gives the view the program's focus and waits until its widget has Qt's.
  bool Focus(BView* view, QWidget* widget) {
    Change(window_, [&] { view->MakeFocus(); });
    return qttest::PumpUntil([&] { return shown_->focusWidget() == widget; });
  }
  int32_t Selected() {
    window_->Lock();
    int32_t selected = list_->CurrentSelection();
    window_->Unlock();
    return selected;
  }
  std::string Text() {
    window_->Lock();
    std::string text = text_->Text();
    window_->Unlock();
    return text;
  }

  qttest::RecordingWindow* window_ = nullptr;
  BListView* list_ = nullptr;
  BTextView* text_ = nullptr;
  KeyView* keyView_ = nullptr;
  std::vector<BListItem*> items_;
  display::QtWindow* shown_ = nullptr;
  std::unique_ptr<display::ScriptDriver> driver_;
};

TEST_F(QtKeysTest, PressMovesTheListsSelectionAndReturnInvokesTheRow) {
  ASSERT_NE(shown_, nullptr);
  auto* table = Widget<QTableView>(shown_, "klist");
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(Focus(list_, table));
  EXPECT_NE(Run("print Keys")
                .find("list \"klist\" rows=5 selection=none frame=5,5,200,150 "
                      "enabled focus\n"),
            std::string::npos);
  struct Case {
    const char* key;
    int32_t selected;
  };
  const Case cases[] = {{"Down", 0},    {"Down", 1},      {"End", 4}, {"Up", 3},
                        {"Page_Up", 0}, {"Page_Down", 4}, {"Home", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Run(std::string("press Keys ") + c.key), "ok\n");
    EXPECT_TRUE(qttest::PumpUntil([&] { return Selected() == c.selected; }, 2000)) << Selected();
  }
  EXPECT_EQ(window_->Count(kPicked), 7);
  EXPECT_EQ(Run("press Keys Return"), "ok\n");
  ASSERT_TRUE(qttest::PumpUntil([&] { return window_->Count(kOpened) == 1; }));
  EXPECT_EQ(window_->Messages().back().indexes, std::vector<int32_t>{0});
}

TEST_F(QtKeysTest, PressTypesIntoTheTextViewAndGivesOtherViewsTheirKeys) {
  ASSERT_NE(shown_, nullptr);
  auto* edit = Widget<QTextEdit>(shown_, "ktext");
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(Focus(text_, edit));
  for (const char* key : {"h", "i", "Space", "N", "7", "x", "Backspace", "Return", "o"}) {
    EXPECT_EQ(Run(std::string("press Keys ") + key), "ok\n") << key;
  }
  EXPECT_TRUE(qttest::PumpUntil([&] { return Text() == "hi N7\no"; })) << Text();
  EXPECT_NE(Run("print Keys").find("textview \"ktext\" text=\"hi N7\\no\" editable frame="),
            std::string::npos);

  // The list's and the text view's widgets take keys of their own; a view of the program's
  // own gets every key its widget does not take.
  QWidget* drawing = shown_->ControlWidget(keyView_->ViewId());
  ASSERT_NE(drawing, nullptr);
  ASSERT_TRUE(Focus(keyView_, drawing));
  for (const char* key : {"q", "Escape", "Page_Down", "Q"}) {
    EXPECT_EQ(Run(std::string("press Keys ") + key), "ok\n") << key;
  }
  const std::string expected = std::string("q") + B_ESCAPE + B_PAGE_DOWN + "Q";
  EXPECT_TRUE(qttest::PumpUntil([&] {
    window_->Lock();
    bool done = keyView_->keys == expected;
    window_->Unlock();
    return done;
  }));
  EXPECT_EQ(Text(), "hi N7\no");
}

}  // namespace
