// The main window's thread list on the headless display: selecting a subscribed group lists its
// threads, selecting a row reports its record, invoking it lists the thread's articles, and the
// rows draw themselves in their colours.
#include <glib.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/CommandCodes.h"
#include "app/OrvikWin.h"
#include "index/GroupFileStore.h"
#include "platform/app/Application.h"
#include "platform/interface/Button.h"
#include "platform/interface/CheckBox.h"
#include "platform/interface/ListView.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/StringView.h"
#include "platform/kernel/Activity.h"
#include "tests/support/GroupFiles.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/RandomGroupFiles.h"
#include "tests/support/ReferenceThreads.h"
#include "tests/support/StatusHistory.h"
#include "threads/ThreadBuilder.h"
#include "threads/ThreadItem.h"
#include "threads/ThreadMake.h"

namespace {

// Passed to every WaitUntilIdle call in these tests; a wait that returns false fails the test
// there, before it looks at rows or labels that are still changing.
constexpr int64_t kSettle = 10'000'000;

// The author and date are made from the subject, so a text read from the wrong record or line
// shows up in a row: Rec("B", ...) gives "Author B" and "Date B". Flag "1" marks an unread record,
// and references of "0" mean that the record answers nothing.
TestRecord Rec(std::string subject, std::string id, std::string flag, std::string refs) {
  return TestRecord{subject, "Author " + subject, "Date " + subject, id, flag, refs};
}

// A starter A with replies B and C (C answering B), a thread whose starter is gone (Y1, Y2), and
// the seventh record D, a thread of its own.
std::vector<TestRecord> Group() {
  // The threads are interleaved on purpose: A's articles are records 0, 1, 3 and 5, Y1's are 2 and
  // 4, and D is 6. A row's position in a list therefore differs from its record number, and a test
  // can tell the two apart.
  return {Rec("A", "<a@x>", "1", "0"),
          Rec("B", "<b@x>", "0", "<a@x>"),
          Rec("Y1", "<y1@x>", "1", "<gone@x>"),
          Rec("C", "<c@x>", "1", "<a@x> <b@x>"),
          Rec("Y2", "<y2@x>", "0", "<gone@x> <y1@x>"),
          Rec("E", "<e@x>", "0", "<a@x>"),
          Rec("D", "<d@x>", "1", "0")};
}

// The application may hold other windows, so the main one is picked by its type. The result is
// null when no such window is open, which callers must assert on before using it.
OrvikWin* MainWindow() {
  for (BWindow* window : BApplication::Windows()) {
    if (auto* main = dynamic_cast<OrvikWin*>(window)) return main;
  }
  return nullptr;
}

// Holds a window's lock for one scope. The scope has to end before a test waits for idle, because
// the window's own thread needs the lock to handle the messages being waited for.
class Locked {
 public:
  // A null window or a lock not had in time leaves the object unlocked instead of failing, so Ok()
  // tells whether the scope really owns the lock.
  explicit Locked(BWindow* window)
      : window_(window), locked_(window && window->LockWithTimeout(5'000'000) == B_OK) {}
  ~Locked() {
    // Unlocking a window that was never locked here would release a lock this object does not own.
    if (locked_) window_->Unlock();
  }
  bool Ok() const { return locked_; }

 private:
  BWindow* window_;
  bool locked_;
};

class ThreadViewTest : public ::testing::Test {
 protected:
  // Starts the program on two subscribed groups and selects the second, whose file is `groupFile`.
  // The first group has a file of its own with the single record "Other", so a list built from the
  // wrong row or file cannot pass for the right one.
  void Open(const std::string& groupFile, bool unreadOnly) {
    program_.WriteDataFile("Subscribed", "2\nalt.other y\nQX01.ngf\nlocal.test y\nQX00.ngf\n");
    program_.WriteDataFile("QX00.ngf", groupFile);
    program_.WriteDataFile("QX01.ngf", GroupFileText({Rec("Other", "<o@x>", "1", "0")}));
    ASSERT_TRUE(program_.Start());
    main_ = MainWindow();
    ASSERT_NE(main_, nullptr);
    {
      Locked lock(main_);
      ASSERT_TRUE(lock.Ok());
      ASSERT_EQ(main_->SubscribedList->CountItems(), 2);
      // Set before the selection is made, because the thread list reads it when the message sent
      // by Select is handled.
      main_->UnreadOnly = unreadOnly;
      main_->SubscribedList->Select(1);  // sends 'Mgch'
    }
    // Waits outside the block above, once the lock is released, so that the window can handle the
    // selection and build its rows.
    ASSERT_TRUE(platform::WaitUntilIdle(kSettle));
  }
  void TearDown() override { program_.Quit(); }

  // The rows of the thread list as their items hold them.
  std::vector<std::vector<std::string>> ThreadRows() {
    // Either kind of item yields five strings, so one comparison serves both lists: subject,
    // count, author, index and "root" for a thread, or marker, subject, author, date and index for
    // an article. It takes the window's lock itself and copies the texts while holding it.
    std::vector<std::vector<std::string>> rows;
    Locked lock(main_);
    for (int32_t i = 0; i < main_->ThreadList->CountItems(); ++i) {
      if (auto* t = dynamic_cast<ThreadItem*>(main_->ThreadList->ItemAt(i))) {
        rows.push_back({t->Text(), t->Count(), t->Author(), t->Index(), t->IsRoot() ? "root" : ""});
      } else if (auto* m = dynamic_cast<ThreadMake*>(main_->ThreadList->ItemAt(i))) {
        rows.push_back({m->Text(), m->Subject(), m->Author(), m->Date(), m->Index()});
      }
    }
    return rows;
  }
  // The wait matters for more than the selection: a row reports its record to SelectedRow when it
  // is drawn selected, so reading SelectedRow or sending a command earlier could still see the
  // previous row.
  void SelectThreadRow(int32_t row) {
    {
      Locked lock(main_);
      main_->ThreadList->Select(row);
    }
    ASSERT_TRUE(platform::WaitUntilIdle(kSettle));
  }
  // Posts the command to the window's message loop, so that it runs in the window's thread, and
  // returns once the resulting work has settled.
  void Send(uint32_t command) {
    main_->PostMessage(command);
    ASSERT_TRUE(platform::WaitUntilIdle(kSettle));
  }
  std::string Label(BStringView* label) {
    Locked lock(main_);
    // The text is copied into the returned string before the lock is released, since the label may
    // be given another text afterwards.
    return label->Text();
  }

  ProgramHarness program_;
  // Built from the display of program_, so it must stay declared after it: members are constructed
  // in order of declaration and destroyed in reverse.
  StatusHistory status_{program_.Display()};
  OrvikWin* main_ = nullptr;
};

TEST_F(ThreadViewTest, SelectingAGroupListsItsThreadsWithCounts) {
  Open(GroupFileText(Group()), false);
  using Row = std::vector<std::string>;
  EXPECT_EQ(ThreadRows(), (std::vector<Row>{{"A", "4", "Author A", "0", "root"},
                                            {"Y1", "2", "Author Y1", "2", ""},
                                            {"D", "1", "Author D", "6", "root"}}));
  EXPECT_TRUE(status_.Contains("i: News list view 7 articles")) << status_.Text();
  Locked lock(main_);
  EXPECT_EQ(main_->CurrentGroupName(), "local.test");
  EXPECT_EQ(main_->CurrentGroupFileName(), "QX00.ngf");
  EXPECT_FALSE(main_->ArticleListShown);
  EXPECT_FALSE(main_->MessagesButton->IsEnabled());
  float min = -1, max = -1;
  main_->ThreadScrollBar->GetRange(&min, &max);
  EXPECT_EQ(max, 190);
}

// A row reads its texts from the group file its list was built from when it is first asked for
// them: one taken out of the list keeps that file when the other rows are deleted, and a file
// renamed over it meanwhile (as a rewrite does) changes nothing the row shows.
TEST_F(ThreadViewTest, ARowShowsTheFileItsListWasBuiltFrom) {
  Open(GroupFileText(Group()), false);
  Locked lock(main_);
  ASSERT_TRUE(lock.Ok());
  main_->ThreadViewWin();  // new rows, not drawn while the window is locked
  // RemoveItem hands the item over to the caller, so EmptyThreadList below does not delete it and
  // the test has to.
  BListItem* kept = main_->ThreadList->RemoveItem(1);
  main_->EmptyThreadList();
  std::string err;
  ASSERT_TRUE(GroupFileStore(program_.DataDir())
                  .Rewrite("QX00.ngf", GroupFileText({Rec("Other", "<o@x>", "1", "0")}), &err))
      << err;
  auto* row = dynamic_cast<ThreadItem*>(kept);
  ASSERT_NE(row, nullptr);
  // This is the first time the row is asked for a text. The file now at that name holds only
  // "Other", so "Y1" can come only from the file the row kept open.
  EXPECT_STREQ(row->Text(), "Y1");
  EXPECT_STREQ(row->Count(), "2");
  EXPECT_STREQ(row->Author(), "Author Y1");
  EXPECT_STREQ(row->Index(), "2");
  EXPECT_FALSE(row->IsRoot());
  delete kept;
}

TEST_F(ThreadViewTest, UnreadOnlyAndNoCount) {
  Open(GroupFileText(Group()), true);
  using Row = std::vector<std::string>;
  EXPECT_EQ(ThreadRows(), (std::vector<Row>{{"A", "2", "Author A", "0", "root"},
                                            {"Y1", "1", "Author Y1", "2", ""},
                                            {"D", "1", "Author D", "6", "root"}}));
  {
    Locked lock(main_);
    main_->Session().settings.Update([](SettingsRecord& settings) { settings.NoCount = true; });
    main_->UnreadOnly = false;
    main_->ThreadViewWin();
  }
  auto rows = ThreadRows();
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& row : rows) EXPECT_EQ(row[1], "1");
  EXPECT_TRUE(status_.Contains("i: News list view 3 articles")) << status_.Text();
}

TEST_F(ThreadViewTest, TheSelectedRowReportsItsRecordAndInvokingItListsTheThread) {
  Open(GroupFileText(Group()), false);
  SelectThreadRow(2);  // D, the seventh record
  // SelectedRow is atomic and is read here without the window's lock.
  EXPECT_EQ(main_->SelectedRow.load(), 6);
  SelectThreadRow(0);  // A
  EXPECT_EQ(main_->SelectedRow.load(), 0);
  Send(kMvtn);
  using Row = std::vector<std::string>;
  // The marker shows the depth: ">" for the starter, "+" for a direct reply, and "+ +" for C,
  // whose references name A and then B. Subjects are padded with two spaces before and five after,
  // and dates are put in brackets.
  EXPECT_EQ(ThreadRows(), (std::vector<Row>{{">", "  A     ", "Author A", "  [Date A]", "0"},
                                            {"+", "  B     ", "Author B", "  [Date B]", "1"},
                                            {"+ +", "  C     ", "Author C", "  [Date C]", "3"},
                                            {"+", "  E     ", "Author E", "  [Date E]", "5"}}));
  EXPECT_TRUE(status_.Contains("i: News list view 4 articles")) << status_.Text();
  EXPECT_EQ(Label(main_->SubjectLabel), "Thread View");
  EXPECT_EQ(Label(main_->CountLabel), "");
  Locked lock(main_);
  EXPECT_TRUE(main_->ArticleListShown);
  EXPECT_TRUE(main_->MessagesButton->IsEnabled());
  EXPECT_STREQ(main_->ThreadRootID, "<a@x>");
  EXPECT_STREQ(main_->SelectedMessageID, "<a@x>");
  // PosEnd is the index of the last article in PosIndex, not their number, so four articles give
  // 3.
  EXPECT_EQ(PosEnd, 3);
  const auto records = Group();
  std::vector<int32_t> expected;
  size_t offset = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    // PosIndex holds the offsets at which the thread's records begin, counted from the first
    // record. The sum runs over all seven records, since those of other threads lie in between.
    if (i == 0 || i == 1 || i == 3 || i == 5) expected.push_back(static_cast<int32_t>(offset));
    offset += RecordText(records[i]).size();
  }
  // The entry after the last article is 0, so PosEnd + 2 = 5 entries are compared.
  expected.push_back(0);
  EXPECT_EQ(std::vector<int32_t>(PosIndex.begin(), PosIndex.begin() + 5), expected);
}

TEST_F(ThreadViewTest, MessagesReturnsToTheThreadsAndTheArticleRowsReportTheirRecords) {
  Open(GroupFileText(Group()), false);
  SelectThreadRow(1);  // Y1: its thread's starter is gone
  Send(kMvtn);
  ASSERT_EQ(ThreadRows().size(), 2u);
  SelectThreadRow(1);  // Y2, the fifth record
  // Row 1 of the article list is record 4, which shows that article rows report their own record
  // just as thread rows do.
  EXPECT_EQ(main_->SelectedRow.load(), 4);
  Send(kMbvw);
  EXPECT_EQ(ThreadRows().size(), 3u);
  EXPECT_EQ(Label(main_->SubjectLabel), "Subject");
  EXPECT_EQ(Label(main_->CountLabel), "Count");
  EXPECT_EQ(Label(main_->AuthorLabel), "Author");
  Locked lock(main_);
  EXPECT_FALSE(main_->ArticleListShown);
}

TEST_F(ThreadViewTest, ATruncatedGroupFileEndsTheArticleListWithWarningRows) {
  // The two extra lines begin a record that never ends. The thread of A is still listed in full,
  // and only the end of the list tells of the cut.
  Open(GroupFileText(Group()) + "Cut short\nAuthor\n", false);
  SelectThreadRow(0);
  Send(kMvtn);
  auto rows = ThreadRows();
  // Four articles, then a blank row and the warning row.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[4], (std::vector<std::string>{" ", " ", " ", " ", " "}));
  EXPECT_EQ(rows[5][0], "Warning:");
  EXPECT_EQ(rows[5][1], "News list creation exited early @ *around*");
  EXPECT_EQ(rows[5][3], " bytes remaining.");
  // A list cut short puts this text in the status in place of the number of articles.
  EXPECT_TRUE(status_.Contains("i: News list creation error.")) << status_.Text();
  // A warning row's blank index reports record 0.
  SelectThreadRow(5);
  EXPECT_EQ(main_->SelectedRow.load(), 0);
}

TEST_F(ThreadViewTest, AMissingGroupFileOrAFileNameOutsideTheDataDirectoryListsNothing) {
  program_.WriteDataFile("Subscribed", "1\nlocal.test y\n../escape.ngf\n");
  ASSERT_TRUE(program_.Start());
  main_ = MainWindow();
  ASSERT_NE(main_, nullptr);
  {
    Locked lock(main_);
    ASSERT_EQ(main_->SubscribedList->CountItems(), 1);
    main_->SubscribedList->Select(0);
  }
  ASSERT_TRUE(platform::WaitUntilIdle(kSettle));
  EXPECT_TRUE(ThreadRows().empty());
  Locked lock(main_);
  EXPECT_EQ(main_->CurrentGroupFileName(), "");
}

// The window makes its items' strings itself, so the rows are checked where the user sees them:
// the texts its list items hold, against the plain builders over the same group file. Subjects
// of 38, 39 and 40 characters sit at the cut; random files add the rest.
TEST_F(ThreadViewTest, TheItemsHoldTheRowsOfThePlainBuilders) {
  Open(GroupFileText(Group()), false);
  // Besides the three lengths around the cut, `r` is a reply that shows only in the article list
  // of `b`, and `m` is a 40-character subject in a thread whose starter is gone.
  std::vector<std::string> files = {GroupFileText(
      {Rec(std::string(38, 'a'), "<a@x>", "1", "0"), Rec(std::string(39, 'b'), "<b@x>", "1", "0"),
       Rec(std::string(40, 'c'), "<c@x>", "1", "0"),
       Rec(std::string(39, 'r'), "<r@x>", "1", "<b@x>"),
       Rec(std::string(40, 'm'), "<m@x>", "1", "<gone@x>")})};
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // Each seed is fixed, so a failing file can be made again. The handmade file comes first at
    // index 0, so "file 7" in a failure message is the one from seed 7.
    std::mt19937 random(seed);
    files.push_back(GroupFileText({}) + RandomRecordArea(random));
  }
  using Row = std::vector<std::string>;
  for (size_t f = 0; f < files.size(); ++f) {
    program_.WriteDataFile("QX00.ngf", files[f]);
    // The plain builders take the records alone, without the start of the file, and a terminated
    // buffer: the string of length 2 adds a newline and a NUL. `size` leaves those two bytes out.
    std::string area = files[f].substr(14) + std::string("\n", 2);
    const size_t size = area.size() - 2;
    for (bool unreadOnly : {false, true}) {
      // The builder is given a writable buffer, so it works on a copy, and `area` stays as it was
      // for the calls that follow.
      std::string copy = area;
      reference::ThreadListResult threads =
          reference::BuildThreadList(copy.data(), size, unreadOnly, false);
      std::vector<Row> expected;
      for (const auto& t : threads.rows) {
        expected.push_back({t.subject, t.count, t.author, t.index, t.root ? "root" : ""});
      }
      {
        Locked lock(main_);
        ASSERT_TRUE(lock.Ok());
        main_->UnreadOnly = unreadOnly;
        // Called directly with the window locked, so the rows are complete on return and no
        // message has to be waited for.
        main_->ThreadViewWin();
      }
      ASSERT_EQ(ThreadRows(), expected) << "file " << f << " unread " << unreadOnly;

      for (size_t row = 0; row < threads.rows.size(); ++row) {
        std::string key, id;
        // The record is looked up by the row's index text, which is its number in the file, and
        // not by its position `row` in the list.
        ASSERT_TRUE(reference::SelectedRecordKeys(area.data(), size,
                                                  std::stoi(threads.rows[row].index), &key, &id));
        std::vector<int32_t> posIndex;
        int posEnd = -1;
        reference::ArticleListResult articles =
            reference::BuildArticleList(area.data(), size, key, unreadOnly, &posIndex, &posEnd);
        expected.clear();
        for (const auto& a : articles.rows) {
          expected.push_back({a.marker, a.subject, a.author, a.date, a.index});
        }
        {
          Locked lock(main_);
          ASSERT_TRUE(lock.Ok());
          // The previous round left the list showing articles, so the threads are listed again
          // before a row is selected. One lock covers all three calls, which keeps the window's
          // thread from handling a message between them.
          main_->ThreadViewWin();
          main_->ThreadList->Select(static_cast<int32_t>(row));
          main_->MakeThread();
        }
        ASSERT_EQ(ThreadRows(), expected) << "file " << f << " thread row " << row;
        ASSERT_EQ(PosEnd, posEnd);
        // Compares the offsets 0 to posEnd and the closing entry after them, hence posEnd + 2
        // entries; anything beyond is not part of the result.
        ASSERT_EQ(std::vector<int32_t>(PosIndex.begin(), PosIndex.begin() + posEnd + 2),
                  std::vector<int32_t>(posIndex.begin(), posIndex.begin() + posEnd + 2));
      }
    }
  }
}

// A big group file is mapped and read in passes that give its pages back as they go: the rows are
// those of the same file read whole into memory.
TEST_F(ThreadViewTest, ABigMappedFileGivesTheRowsOfACopy) {
  Open(GroupFileText(Group()), false);
  const std::string area = GenerateCutReferencesArea(40000, 7);
  ASSERT_GT(area.size(), size_t{4} << 20);
  program_.WriteDataFile("QX00.ngf", GroupFileText({}) + area);
  for (bool unreadOnly : {false, true}) {
    std::string copy = area + std::string("\n", 2);
    ThreadListRows list = ReadThreadList(copy.data(), area.size(), unreadOnly, false);
    std::vector<std::vector<std::string>> expected;
    for (const ThreadRow& row : list.rows) {
      const ThreadRowText t = RowText(row);
      expected.push_back({t.subject, t.count, t.author, t.index, t.root ? "root" : ""});
    }
    ASSERT_GT(expected.size(), 1000u);
    {
      Locked lock(main_);
      ASSERT_TRUE(lock.Ok());
      main_->UnreadOnly = unreadOnly;
      main_->ThreadViewWin();
    }
    ASSERT_EQ(ThreadRows(), expected) << "unread " << unreadOnly;
  }
}

// Encoded words in subjects and authors are shown decoded in both lists, and a decoded subject
// is cut at 39 characters, never inside one; the group file keeps the server's bytes.
TEST_F(ThreadViewTest, RowsShowEncodedWordsDecoded) {
  std::string longWord = "=?utf-8?q?";
  std::string longShown;
  // The word encodes 45 letters of two bytes each, and only the first 39 are expected. These take
  // 78 bytes, so a cut that counted bytes would stop too early or split a letter.
  for (int i = 0; i < 45; ++i) {
    longWord += "=C3=B6";
    longShown += i < 39 ? "ö" : "";
  }
  longWord += "?=";
  // The second subject holds a bare byte \xe9 outside any encoded word, and is still expected to
  // be shown as "é". That record answers the first, so its subject appears only in the article
  // list.
  const std::string file =
      GroupFileText({TestRecord{"Re: =?UTF-8?B?R3LDvMOfZQ==?=", "=?ISO-8859-1?Q?Andr=E9?= <a@x>",
                                "Date", "<a@x>", "1", "0"},
                     TestRecord{"caf\xe9", "Ann", "Date", "<b@x>", "1", "<a@x>"},
                     TestRecord{longWord, "Bo", "Date", "<c@x>", "1", "0"}});
  Open(file, false);
  using Row = std::vector<std::string>;
  // The ">" after the 39 letters marks a subject that was cut; the short first subject has none.
  EXPECT_EQ(ThreadRows(), (std::vector<Row>{{"Re: Grüße", "2", "André <a@x>", "0", "root"},
                                            {longShown + ">", "1", "Bo", "2", "root"}}));
  SelectThreadRow(0);
  Send(kMvtn);
  EXPECT_EQ(ThreadRows(),
            (std::vector<Row>{{">", "  Re: Grüße     ", "André <a@x>", "  [Date]", "0"},
                              {"+", "  café     ", "Ann", "  [Date]", "1"}}));
  EXPECT_EQ(program_.ReadDataFile("QX00.ngf"), file);
}

// The drawing a row recorded, from the window's latest picture.
display::DrawList RowDrawing(ProgramHarness& program, OrvikWin* main, int32_t row) {
  // Each step may find nothing: no window yet, no such control, or a row not drawn. All of these
  // give an empty drawing, which the callers' checks on the number of strings then catch.
  auto window = program.Display().FindWindow("Orvik");
  if (!window || !window->root) return {};
  const display::ControlState* list =
      display::FindControl(*window->root, main->ThreadList->ViewId());
  if (list == nullptr || !list->rows) return {};
  auto drawn = list->rows->Row(row);
  return drawn ? drawn->drawing : display::DrawList{};
}

// A drawing sets its colour in a separate command, so the string is stored with the colour in
// force when it was drawn.
struct Drawn {
  std::string text;
  rgb_color color;
};

// The strings of a drawing with the colour each was drawn in, and the fill colours.
void Split(const display::DrawList& drawing, std::vector<Drawn>* strings,
           std::vector<rgb_color>* fills) {
  // Replays the drawing's state: black until the first colour command, and afterwards each colour
  // holds for everything drawn until the next one. Setting white, filling and then drawing "A"
  // gives a white fill and a white "A".
  rgb_color high{0, 0, 0, 255};
  for (const auto& c : drawing) {
    if (c.op == display::DrawCommand::Op::kSetHighColor) high = c.color;
    if (c.op == display::DrawCommand::Op::kDrawString) strings->push_back({c.text, high});
    if (c.op == display::DrawCommand::Op::kFillRect) fills->push_back(high);
  }
}

bool Same(rgb_color a, rgb_color b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

TEST_F(ThreadViewTest, RowsDrawTheirColoursAndOnlyUnselectedRowsWriteTheIndex) {
  Open(GroupFileText(Group()), false);
  {
    Locked lock(main_);
    // Has rows 0 to 2 drawn, so that the unselected row 0 has a recorded drawing to look at as
    // well.
    main_->ThreadList->DrawRows(0, 2);
  }
  SelectThreadRow(1);
  ASSERT_TRUE(platform::WaitUntilIdle(kSettle));
  const rgb_color white{255, 255, 255, 255};
  std::vector<Drawn> root, selected;
  std::vector<rgb_color> rootFills, selectedFills;
  Split(RowDrawing(program_, main_, 0), &root, &rootFills);
  Split(RowDrawing(program_, main_, 1), &selected, &selectedFills);
  // Subject, count, author and index. The index is white on the white background, so it is in the
  // drawing but the user does not see it.
  ASSERT_EQ(root.size(), 4u);
  EXPECT_EQ(root[0].text, "A");
  EXPECT_TRUE(Same(root[0].color, rgb_color{0, 0, 240, 255}));
  EXPECT_TRUE(Same(root[1].color, rgb_color{0, 0, 180, 255}));
  EXPECT_EQ(root[3].text, "0");  // the index, in white after the author
  EXPECT_TRUE(Same(root[3].color, white));
  ASSERT_EQ(rootFills.size(), 1u);
  EXPECT_TRUE(Same(rootFills[0], white));

  // A selected row leaves the index out, because white text would be readable on the selection's
  // blue fill.
  ASSERT_EQ(selected.size(), 3u);  // no index text
  for (const Drawn& s : selected) EXPECT_TRUE(Same(s.color, white)) << s.text;
  ASSERT_EQ(selectedFills.size(), 1u);
  EXPECT_TRUE(Same(selectedFills[0], rgb_color{170, 180, 240, 255}));

  // An article row: the marker keeps its colour when selected.
  Send(kMvtn);
  SelectThreadRow(0);
  std::vector<Drawn> article;
  std::vector<rgb_color> fills;
  Split(RowDrawing(program_, main_, 0), &article, &fills);
  ASSERT_EQ(article.size(), 4u);
  // The selected thread was Y1's, whose starter is gone, so even its first article carries "+" and
  // not ">".
  EXPECT_EQ(article[0].text, "+");
  EXPECT_TRUE(Same(article[0].color, rgb_color{220, 200, 40, 255}));
  EXPECT_TRUE(Same(article[1].color, white));
}

// Whether `text` is UTF-8, as glib (under GMime) judges it.
bool IsUtf8(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// A subject whose character lies across its 39th byte, as the server sent it or in an encoded
// word, is cut between characters: the row the builder's rows give, the item's subject and the
// string the item draws are the same, and UTF-8. Cutting the 39th byte used to leave the first
// bytes of the character and a ">" in the thread list's rows.
TEST_F(ThreadViewTest, ACharacterAcrossTheCutIsKeptWholeInRowsAndDrawing) {
  const std::string a38(38, 'a'), a37(37, 'a'), a36(36, 'a');
  struct Case {
    std::string subject;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {a38 + "\xc3\xb6zz", a38 + "\xc3\xb6>"},                 // o umlaut in bytes 39 and 40
      {a37 + "\xe2\x82\xac" "zz", a37 + "\xe2\x82\xac" "z>"},  // the euro sign from byte 38
      {a36 + "\xf0\x9f\x99\x82" "zzz", a36 + "\xf0\x9f\x99\x82" "zz>"},  // an emoji
      {a38 + "\xc3\xb6", a38 + "\xc3\xb6"},  // 39 characters in 40 bytes: not cut
      {"=?utf-8?q?" + a38 + "=C3=B6zz?=", a38 + "\xc3\xb6>"},
  };
  std::vector<TestRecord> records;
  for (size_t i = 0; i < cases.size(); ++i) {
    records.push_back(Rec(cases[i].subject, "<" + std::to_string(i) + "@x>", "1", "0"));
  }
  Open(GroupFileText(records), false);

  std::string area = RecordAreaText(records) + std::string("\n", 2);
  const ThreadListRows built = ReadThreadList(area.data(), area.size() - 2, false, false);
  ASSERT_EQ(built.rows.size(), cases.size());
  const std::vector<std::vector<std::string>> items = ThreadRows();
  ASSERT_EQ(items.size(), cases.size());
  {
    Locked lock(main_);
    ASSERT_TRUE(lock.Ok());
    main_->ThreadList->DrawRows(0, static_cast<int32_t>(cases.size()));
  }
  ASSERT_TRUE(platform::WaitUntilIdle(kSettle));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].subject);
    const ThreadRowText row = RowText(built.rows[i]);
    EXPECT_EQ(row.subject, cases[i].shown);
    EXPECT_TRUE(IsUtf8(row.subject));
    EXPECT_EQ(items[i][0], row.subject);
    std::vector<Drawn> drawn;
    std::vector<rgb_color> fills;
    Split(RowDrawing(program_, main_, static_cast<int32_t>(i)), &drawn, &fills);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].text, row.subject);
  }
}

}  // namespace
