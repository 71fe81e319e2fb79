// The group list fetch and the new groups check against a scripted server, and the main
// window's subscribed list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/OrvikWin.h"
#include "groups/GroupItem.h"
#include "index/DateStamp.h"
#include "platform/interface/ListView.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SessionFixture.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Lines = std::vector<std::string>;

// Runs the window's group list calls against a scripted server, with a fixed clock so that written
// stamps can be compared byte for byte. A test that needs a list file writes it before the fetch,
// since the fetch decides from that file what to ask the server.
class GroupListFetchTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    mkdir(env_.DataDir().c_str(), 0700);
    // Without a clock in the session, StampNow would take the system's time and the expected
    // stamps would differ from run to run. The session holds only a pointer, so clock_ has to stay
    // alive while fetches run.
    window_->Session().clock = &clock_;
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
  // without a connection and its later checks fail too.
  void Connect(const ScriptedServer& server) {
    ASSERT_TRUE(server.Listening());
    UseServer(server.Address());
    ASSERT_TRUE(window_->GetaSocket());
  }
  // Call this after the fetch: it waits up to five seconds for the script to end. The message with
  // front() is evaluated only when the check fails, so it is not reached with an empty error list.
  void Finish(const ScriptedServer& server) {
    EXPECT_TRUE(server.WaitDone(5s));
    EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  }
  bool Exists(const std::string& name) {
    return std::filesystem::exists(env_.DataDir() + "/" + name);
  }
  // 7 March 2026, 09:05:00, which is written as the stamp "260307 090500".
  FixedClock clock_{2026, 3, 7, 9, 5, 0};
};

// The end line arrives split over two sends and is still recognised.
TEST_F(GroupListFetchTest, ListFetchWritesTheGroupListFile) {
  ScriptedServer server(
      {script::Expect("LIST"), script::SendLine("215 list follows"),
       script::Send("comp.os 0000000010 0000000001 y\r\nalt.test 5 1 m\r\nlocal.x 0 1 n\r\n."),
       script::Silence(50ms), script::Send("\r\n")});
  Connect(server);
  EXPECT_TRUE(window_->GetGroups());
  Finish(server);
  // Each line keeps its name and status and loses the two numbers between them: "alt.test 5 1 m"
  // becomes "alt.test m". The trailer has no LF in this file, while the one in LatestGroups has.
  EXPECT_EQ(env_.ReadDataFile("NewsGroups"),
            "260307 090500\ncomp.os y\nalt.test m\nlocal.x n\n3 Groups listed.");
  EXPECT_EQ(GroupCount, 3);
  // The raw answer is kept under this name only during the fetch and removed once the list file
  // has been tried.
  EXPECT_FALSE(Exists("tempqx1"));
  EXPECT_TRUE(status_->Contains("i: 3 Groups listed.")) << status_->Text();
}

// A hostile server's list: lines with a bare LF, a bare CR, a NUL or no blank are skipped and
// not counted, a dot-stuffed name is undone, and the file stays one group per line.
TEST_F(GroupListFetchTest, BrokenListLinesAreSkipped) {
  // The suffix s on one literal applies to the whole joined string. It makes a std::string of the
  // full length, so the NUL is sent and does not end the text.
  ScriptedServer server({script::Expect("LIST"), script::SendLine("215 list follows"),
                         script::Send("comp.os 10 1 y\r\n"
                                      "bare\nlf 5 1 y\r\n"
                                      "bare\rcr 5 1 y\r\n"
                                      "nul\0name 5 1 y\r\n"s
                                      "noblank\r\n"
                                      "..dotted.group 3 1 m\r\n"
                                      "local.x 0 1 n\r\n"
                                      ".\r\n")});
  Connect(server);
  EXPECT_TRUE(window_->GetGroups());
  Finish(server);
  // Seven lines are sent and three kept. NNTP doubles a dot that begins a line, so
  // "..dotted.group" stands for ".dotted.group".
  EXPECT_EQ(env_.ReadDataFile("NewsGroups"),
            "260307 090500\ncomp.os y\n.dotted.group m\nlocal.x n\n3 Groups listed.");
  EXPECT_EQ(GroupCount, 3);
  EXPECT_TRUE(status_->Contains("i: 3 Groups listed.")) << status_->Text();
}

// The same lines in a NEWGROUPS answer: the new groups file and the merged list count only the
// groups kept.
TEST_F(GroupListFetchTest, BrokenNewGroupLinesAreSkipped) {
  env_.WriteDataFile("NewsGroups", "260101 120000\na.g y\nb.g y\n2 Groups listed.");
  ScriptedServer server(
      {script::Expect("NEWGROUPS 260101 120000"), script::SendLine("231 new groups follow"),
       script::Send("d.g 0 1 y\r\nx\ny 1 1 y\r\n\0 1 1 y\r\n..e.g 3 1 m\r\n.\r\n"s)});
  Connect(server);
  EXPECT_TRUE(window_->GetNewGroups());
  Finish(server);
  EXPECT_EQ(env_.ReadDataFile("LatestGroups"), "260307 090500\nd.g y\n.e.g m\n2 Groups listed.\n");
  // Two of the four lines sent are kept and join the two old groups, hence 4. The stamp moves on
  // to this request's time, so the next NEWGROUPS asks from there.
  EXPECT_EQ(env_.ReadDataFile("NewsGroups"),
            "260307 090500\na.g y\nb.g y\nd.g y\n.e.g m\n4 Groups listed.");
}

// A list file that cannot be written is said on the status panel, and the fetch has failed.
TEST_F(GroupListFetchTest, UnwritableListFileIsReported) {
  // A directory of that name, not empty, cannot be replaced by the new file.
  ASSERT_TRUE(std::filesystem::create_directories(env_.DataDir() + "/NewsGroups/held"));
  ScriptedServer server({script::Expect("LIST"), script::SendLine("215 list follows"),
                         script::Send("comp.os 10 1 y\r\n.\r\n")});
  Connect(server);
  EXPECT_FALSE(window_->GetGroups());
  Finish(server);
  EXPECT_TRUE(status_->AnyLineHolds("Group list not written: ")) << status_->Text();
  // The fetch returns after the failed write and before the count is echoed, so the panel does not
  // claim a list that is not on disk.
  EXPECT_FALSE(status_->Contains("i: 1 Groups listed.")) << status_->Text();
  EXPECT_TRUE(std::filesystem::is_directory(env_.DataDir() + "/NewsGroups/held"));
}

// The first call accepts the file by its matching count and needs no LIST; the second takes the
// file's stamp as the start of its request. Three old groups and two new ones make a merged list
// of 5.
TEST_F(GroupListFetchTest, ValidFileIsUsedAndNewGroupsAskedSinceItsStamp) {
  env_.WriteDataFile("NewsGroups", "260101 120000\na.g y\nb.g y\nc.g n\n3 Groups listed.");
  ScriptedServer server({script::Expect("NEWGROUPS 260101 120000"),
                         script::SendLine("231 new groups follow"),
                         script::Send("d.g 0 1 y\r\ne.g 3 1 m\r\n.\r\n")});
  Connect(server);
  EXPECT_TRUE(window_->GetGroups());
  EXPECT_TRUE(window_->GetNewGroups());
  Finish(server);
  EXPECT_EQ(server.Lines(), Lines{"NEWGROUPS 260101 120000"});  // no LIST
  int valid = status_->Find("i: Groups file Valid.");
  ASSERT_GE(valid, 0) << status_->Text();
  // Searching from `valid` ties this count to the line right after the validity message, not to a
  // later count.
  EXPECT_EQ(status_->Find("i: 3 Groups listed.", valid), valid + 1) << status_->Text();
  EXPECT_TRUE(status_->Contains("i: 2 Groups listed.")) << status_->Text();
  EXPECT_TRUE(status_->Contains("i: 5 Groups listed.")) << status_->Text();
  EXPECT_EQ(env_.ReadDataFile("LatestGroups"), "260307 090500\nd.g y\ne.g m\n2 Groups listed.\n");
  EXPECT_EQ(env_.ReadDataFile("NewsGroups"),
            "260307 090500\na.g y\nb.g y\nc.g n\nd.g y\ne.g m\n5 Groups listed.");
}

// An answer without groups still writes LatestGroups, with a count of 0, but returns false before
// the merge. The old stamp therefore stays, and the next request covers the same period again.
TEST_F(GroupListFetchTest, NoNewGroupsLeavesTheListAlone) {
  const std::string list = "260101 120000\na.g y\nb.g y\nc.g n\n3 Groups listed.\n";
  env_.WriteDataFile("NewsGroups", list);
  ScriptedServer server({script::Expect("NEWGROUPS 260101 120000"),
                         script::SendLine("231 new groups follow"), script::Send(".\r\n")});
  Connect(server);
  EXPECT_FALSE(window_->GetNewGroups());
  Finish(server);
  EXPECT_EQ(env_.ReadDataFile("LatestGroups"), "260307 090500\n0 Groups listed.\n");
  EXPECT_EQ(env_.ReadDataFile("NewsGroups"), list);
  EXPECT_FALSE(Exists("tempqx1"));
}

// The trailer says 0 while the file holds one group, so the file is not valid and LIST is sent.
// The reply 502 is not the expected 215, so the fetch ends before anything is written and the old
// file stays byte for byte.
TEST_F(GroupListFetchTest, InvalidFileIsFetchedAgainAndRefusalChangesNothing) {
  env_.WriteDataFile("NewsGroups", "260101 120000\na.g y\n0 Groups listed.");
  ScriptedServer server({script::Expect("LIST"), script::SendLine("502 no permission")});
  Connect(server);
  EXPECT_FALSE(window_->GetGroups());
  Finish(server);
  EXPECT_EQ(env_.ReadDataFile("NewsGroups"), "260101 120000\na.g y\n0 Groups listed.");
}

// The full fetch stops because nothing is connected, and the new groups check because there is no
// list to take a stamp from.
TEST_F(GroupListFetchTest, NoConnectionNoFile) {
  EXPECT_FALSE(window_->GetGroups());
  EXPECT_FALSE(window_->GetNewGroups());
  EXPECT_FALSE(Exists("NewsGroups"));
}

TEST_F(GroupListFetchTest, SubscribedListIsFilledFromTheFile) {
  env_.WriteDataFile("Subscribed",
                     "3\ncomp.os y\nQX00.ngf\nalt.moderated m\nQX01.ngf\nlocal.ro n\nQX02.ngf\n");
  // The test reads the window's list from its own thread, so it holds the window's lock until the
  // last check.
  ASSERT_TRUE(window_->Lock());
  window_->RBGroupWin();
  ASSERT_EQ(window_->SubscribedList->CountItems(), 3);
  auto item = [&](int i) { return static_cast<GroupItem*>(window_->SubscribedList->ItemAt(i)); };
  // The item's text keeps the blank after the name, while the status goes into the marker: y gives
  // a blank, m gives "m" and n gives "*".
  EXPECT_STREQ(item(0)->Text(), "comp.os ");
  EXPECT_STREQ(item(0)->Marker(), " ");
  EXPECT_STREQ(item(1)->Marker(), "m");
  EXPECT_STREQ(item(2)->Text(), "local.ro ");
  EXPECT_STREQ(item(2)->Marker(), "*");
  // Refilled, not added to.
  env_.WriteDataFile("Subscribed", "1\ncomp.os y\nQX00.ngf\n");
  // Three rows are in the list by now; adding instead of refilling would give 4.
  window_->RBGroupWin();
  EXPECT_EQ(window_->SubscribedList->CountItems(), 1);
  window_->Unlock();
}

}  // namespace
