// The reader window over the main window's session and a scripted server: the group it was
// opened on, the buttons after good and failed fetches, Keep, and the colours of the views.
#include "reader/OrvikRead.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandCodes.h"
#include "app/Globals.h"
#include "app/OrvikWin.h"
#include "archive/ArchiveIndex.h"
#include "platform/interface/Button.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SessionFixture.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr uint32_t kNext = FourCharCode("Mnxt");
constexpr uint32_t kPrev = FourCharCode("Mprv");
constexpr uint32_t kKeep = FourCharCode("Mkee");

// Two records of one thread; the second's read flag is at byte 14 + 43 + 53.
const char kGroupA[] =
    "260301 101010\n"
    "First\nann@x\nMon, 01 Jan 2024\n<first@x>\n1\n0\n"
    "Second subject\nBob Stone\nTue, 02 Jan 2024\n<second@x>\n1\n<first@x>\n";
constexpr size_t kSecondFlag = 14 + 43 + 53;

std::string Answers(const std::string& id, const std::string& from, const std::string& body) {
  return "211 2 1 2 local.a\r\n221 0 " + id + "\r\nFrom: " + from +
         "\r\nSubject: s\r\n.\r\n222 0 " + id + "\r\n" + body + ".\r\n";
}

class OrvikReadTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    env_.WriteDataFile("QX00.ngf", kGroupA);
    env_.WriteDataFile("QX01.ngf", "260301 101010\n");
    window_->SetCurrentGroup("local.a", "QX00.ngf");
    PosIndex.assign(6000, 0);
    PosIndex[1] = 43;
    PosEnd = 1;
  }
  void TearDown() override {
    if (reader_ != nullptr) BLooper::QuitAndWait(reader_->LooperId(), 5'000'000);
    SessionFixture::TearDown();
  }
  void ConnectTo(const ScriptedServer& server) {
    ASSERT_TRUE(server.Listening());
    UseServer(server.Address());
    ASSERT_TRUE(window_->GetaSocket());
  }
  void Send(uint32_t what) {
    BMessage message(what);
    reader_->MessageReceived(&message);
  }
  BButton* Button(const char* name) { return dynamic_cast<BButton*>(reader_->FindView(name)); }
  BTextView* View(const char* name) { return dynamic_cast<BTextView*>(reader_->FindView(name)); }
  // Which of Next, Prev, Keep, Follow-up, Email, UUDecode and Kill-File are enabled.
  std::string Enabled() {
    std::string on;
    for (const char* label :
         {"Next", "Prev", "Keep", "Follow-up", "Email", "UUDecode", "Kill-File"}) {
      for (int32_t i = 0; BView* v = reader_->FindView("view")->ChildAt(i); ++i) {
        auto* b = dynamic_cast<BButton*>(v);
        if (b != nullptr && std::string(b->Label()) == label && b->IsEnabled()) {
          on += std::string(on.empty() ? "" : " ") + label;
        }
      }
    }
    return on;
  }

  OrvikRead* reader_ = nullptr;
};

// Opened on a group, the reader marks and asks for that group's articles even after the
// current group has changed (as "Update All" changes it); a failed fetch leaves nothing of the
// article before it for Keep, UUDecode, Follow-up, Email or Kill-File.
TEST_F(OrvikReadTest, KeepsToItsGroupAndAFailedFetchDisablesWhatUsesTheArticle) {
  ScriptedServer server(
      {script::ExpectAny(), script::ExpectAny(), script::ExpectAny(),
       script::Send(Answers("<first@x>", "Ann <ann@example.org>", "hello\r\n")),
       script::Expect("GROUP local.a"), script::Expect("HEAD <second@x>"),
       script::Expect("BODY <second@x>"), script::Send("211 2 1 2 local.a\r\n430 no\r\n430 no\r\n"),
       script::Expect("GROUP local.a"), script::Expect("HEAD <first@x>"), script::ExpectAny(),
       script::Send(Answers("<first@x>", "Ann <ann@example.org>", "hello again\r\n"))});
  ConnectTo(server);
  reader_ = new OrvikRead(window_);
  EXPECT_EQ(reader_->ArticleIndex, 0);
  EXPECT_EQ(reader_->SenderAddress, "ann@example.org");
  EXPECT_EQ(Enabled(), "Next Keep Follow-up Email UUDecode Kill-File");
  EXPECT_EQ(std::string(View("Body")->Text()), "hello\n");

  window_->SetCurrentGroup("local.b", "QX01.ngf");
  Send(kNext);
  EXPECT_EQ(reader_->ArticleIndex, 1);
  EXPECT_EQ(std::string(View("Header")->Text()), "Sorry, Article No Longer Available...");
  EXPECT_EQ(std::string(View("Body")->Text()), "Sorry, Article No Longer Available...");
  EXPECT_EQ(std::string(dynamic_cast<BTextControl*>(reader_->FindView("Subject"))->Text()),
            "Second subject");
  EXPECT_TRUE(reader_->SenderAddress.empty());
  EXPECT_EQ(Enabled(), "Prev");
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf")[kSecondFlag], '0');
  EXPECT_EQ(env_.ReadDataFile("QX01.ngf"), "260301 101010\n");
  // Keep has nothing to keep, even if someone clicks it.
  Send(kKeep);
  EXPECT_FALSE(fs::exists(env_.DataDir() + "/kept/qxKept-0"));

  Send(kPrev);
  EXPECT_EQ(reader_->ArticleIndex, 0);
  EXPECT_EQ(Enabled(), "Next Keep Follow-up Email UUDecode Kill-File");
  EXPECT_EQ(std::string(View("Body")->Text()), "hello again\n");
  // Prev on the first row does nothing.
  Send(kPrev);
  EXPECT_EQ(reader_->ArticleIndex, 0);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
}

// Keep takes the first free name, never one that is there already (a file, a dangling link),
// and records an entry only for a move that worked.
TEST_F(OrvikReadTest, KeepTakesAFreeNameAndRecordsOnlyWhatMoved) {
  ScriptedServer server({script::ExpectAny(), script::ExpectAny(), script::ExpectAny(),
                         script::Send(Answers("<first@x>", "(Ann) ann@example.org", "kept\r\n")),
                         script::ExpectAny(), script::ExpectAny(), script::ExpectAny(),
                         script::Send(Answers("<second@x>", "bob@example.org", "two\r\n"))});
  ConnectTo(server);
  const std::string kept = env_.DataDir() + "/kept";
  fs::create_directories(kept);
  std::ofstream(kept + "/qxKept-0") << "an older kept article";
  const std::string olderIndex = FormatArchiveRecord("Older", "someone", "qxKept-0");
  std::ofstream(kept + "/index") << olderIndex;
  fs::create_symlink(env_.DataDir() + "/nowhere", kept + "/qxKept-1");

  reader_ = new OrvikRead(window_);
  EXPECT_EQ(reader_->SenderAddress, " ann@example.org");
  const std::string article = env_.ReadDataFile("Currentarticle");
  Send(kKeep);
  EXPECT_EQ(Enabled(), "Next Follow-up Email Kill-File");
  EXPECT_EQ(env_.ReadDataFile("kept/qxKept-0"), "an older kept article");
  EXPECT_TRUE(fs::is_symlink(kept + "/qxKept-1"));
  std::ifstream in(kept + "/qxKept-2");
  std::stringstream moved;
  moved << in.rdbuf();
  EXPECT_EQ(moved.str(), article);
  EXPECT_FALSE(fs::exists(env_.DataDir() + "/Currentarticle"));
  const std::string indexBytes = env_.ReadDataFile("kept/index");
  EXPECT_EQ(indexBytes, olderIndex + FormatArchiveRecord("First", "ann@x", "qxKept-2"));

  // The next article's file vanishes before Keep: nothing is moved and nothing recorded.
  Send(kNext);
  EXPECT_TRUE(reader_->SenderAddress.empty());  // a bare address gives none
  EXPECT_EQ(Enabled(), "Prev Keep Follow-up Email UUDecode");
  fs::remove(env_.DataDir() + "/Currentarticle");
  EXPECT_FALSE(reader_->KeepMessage());
  EXPECT_EQ(env_.ReadDataFile("kept/index"), indexBytes);
  EXPECT_FALSE(fs::exists(kept + "/qxKept-3"));
}

// A link planted at "kept" (to a directory outside the data directory) is never kept into: the
// article stays, nothing lands outside, no index is written, and the status panel says why.
TEST_F(OrvikReadTest, KeepRefusesALinkAtTheKeptFolder) {
  ScriptedServer server({script::ExpectAny(), script::ExpectAny(), script::ExpectAny(),
                         script::Send(Answers("<first@x>", "Ann <ann@example.org>", "kept\r\n"))});
  ConnectTo(server);
  const std::string outside = env_.DataDir() + "/../outside";
  fs::create_directories(outside);
  fs::create_symlink(outside, env_.DataDir() + "/kept");
  reader_ = new OrvikRead(window_);
  const std::string article = env_.ReadDataFile("Currentarticle");
  ASSERT_FALSE(article.empty());
  EXPECT_FALSE(reader_->KeepMessage());
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_TRUE(fs::is_symlink(env_.DataDir() + "/kept"));
  EXPECT_EQ(env_.ReadDataFile("Currentarticle"), article);
  EXPECT_NE(status_->Text().find("The kept folder is a link or no folder"), std::string::npos)
      << status_->Text();
  EXPECT_TRUE(server.WaitDone(5s));
}

// Header names up to their colon in dark red over the header colour; body lines that begin
// with ">" or ":" in blue, the others black.
TEST_F(OrvikReadTest, HeaderNamesAndQuotedLinesHaveTheirColours) {
  ScriptedServer server({script::ExpectAny(), script::ExpectAny(), script::ExpectAny(),
                         script::Send(Answers("<first@x>", "Ann <ann@example.org>",
                                              "plain\r\n> quoted\r\n: also\r\nplain again\r\n"))});
  ConnectTo(server);
  reader_ = new OrvikRead(window_);
  BTextView* header = View("Header");
  BTextView* body = View("Body");
  ASSERT_EQ(std::string(header->Text()), "From: Ann <ann@example.org> \nSubject: s \n");
  auto colourAt = [](BTextView* view, int32_t offset) {
    BFont font;
    rgb_color colour;
    view->GetFontAndColor(offset, &font, &colour);
    return std::vector<int>{colour.red, colour.green, colour.blue};
  };
  const std::vector<int> name = {160, 0, 0}, value = {20, 20, 150};
  EXPECT_EQ(colourAt(header, 0), name);
  EXPECT_EQ(colourAt(header, 4), name);  // the colon
  EXPECT_EQ(colourAt(header, 5), value);
  EXPECT_EQ(colourAt(header, 30), name);  // "Subject"
  EXPECT_EQ(colourAt(header, 40), value);
  ASSERT_EQ(std::string(body->Text()), "plain\n> quoted\n: also\nplain again\n");
  const std::vector<int> black = {0, 0, 0}, blue = {0, 0, 160};
  EXPECT_EQ(colourAt(body, 1), black);
  EXPECT_EQ(colourAt(body, 8), blue);
  EXPECT_EQ(colourAt(body, 17), blue);
  EXPECT_EQ(colourAt(body, 24), black);
  EXPECT_FALSE(header->IsEditable());
  EXPECT_FALSE(body->IsEditable());
}

// The reader's keys: n and p over the unread articles, N and P through the thread; a key that
// would fetch is refused while a job holds the connection, and sends nothing.
TEST_F(OrvikReadTest, KeysWalkTheUnreadArticlesAndTheThread) {
  auto fetch = [](const std::string& id, const std::string& body) {
    return std::vector<ScriptStep>{script::Expect("GROUP local.a"), script::Expect("HEAD " + id),
                                   script::Expect("BODY " + id),
                                   script::Send(Answers(id, "Ann <ann@example.org>", body))};
  };
  std::vector<ScriptStep> steps;
  for (const auto& [id, body] :
       std::vector<std::pair<std::string, std::string>>{{"<first@x>", "one\r\n"},
                                                        {"<second@x>", "two\r\n"},
                                                        {"<first@x>", "one again\r\n"},
                                                        {"<second@x>", "two again\r\n"}}) {
    for (const ScriptStep& step : fetch(id, body)) steps.push_back(step);
  }
  ScriptedServer server(steps);
  ConnectTo(server);
  reader_ = new OrvikRead(window_);
  auto press = [&](char key) { return reader_->KeyBeforeFocus(&key, 1); };
  struct Press {
    char key;
    int32_t index;
    const char* body;
  };
  // p finds nothing unread before the second article: nothing is fetched.
  const std::vector<Press> presses = {
      {'n', 1, "two\n"}, {'p', 1, "two\n"}, {'P', 0, "one again\n"}, {'N', 1, "two again\n"}};
  for (const Press& p : presses) {
    SCOPED_TRACE(p.key);
    EXPECT_TRUE(press(p.key));
    EXPECT_EQ(reader_->ArticleIndex, p.index);
    EXPECT_EQ(std::string(View("Body")->Text()), p.body);
  }
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf")[kSecondFlag], '0');
  EXPECT_TRUE(server.WaitDone(5s));

  window_->Session().jobs.Lockout = true;
  EXPECT_TRUE(press('P'));
  window_->Session().jobs.Lockout = false;
  EXPECT_EQ(reader_->ArticleIndex, 1);
  EXPECT_EQ(std::string(View("Body")->Text()), "two again\n");
  EXPECT_NE(status_->Text().find("Function locked out"), std::string::npos) << status_->Text();
  // Keys of no meaning to the reader go on to the views.
  EXPECT_FALSE(press('x'));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
}

}  // namespace
