// Rebuilding and purging group files, as plain objects against the scripted server.
#include "index/Rebuild.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "index/GroupFileStore.h"
#include "nntp/NewsConnection.h"
#include "nntp/ServerAddress.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PlantedPipe.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;

constexpr char kStamp[] = "260101 120000\n";

std::string Record(int n, char flag = '1') {
  return "subject " + std::to_string(n) + "\nauthor\ndate\n<" + std::to_string(n) + "@x>\n" +
         flag + "\n0\n";
}
std::string Records(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) text += Record(n);
  return text;
}

class RebuildTest : public ::testing::Test {
 protected:
  void SetUp() override { mkdir(env_.DataDir().c_str(), 0700); }
  void Connect(const ScriptedServer& server) {
    ASSERT_TRUE(server.Listening());
    ASSERT_TRUE(connection_.Open(ServerAddress{"127.0.0.1", server.Port()}));
    connection_.SetTimeLimit(500ms);
  }
  // GROUP and a bare STAT naming `oldest` as the group's oldest article.
  static std::vector<ScriptStep> Opening(const std::string& oldest) {
    return {script::Expect("GROUP local.test"), script::SendLine("211 5 1 99 local.test"),
            script::Expect("STAT"), script::SendLine("223 1 " + oldest + " status")};
  }
  GroupPurge::Outcome Purge() { return purge_.Purge("local.test", "QX00.ngf"); }
  std::string File() { return env_.ReadDataFile("QX00.ngf"); }

  ProgramHarness env_;
  NewsConnection connection_;
  PlainSession session_{connection_};
  GroupFileStore store_{env_.DataDir()};
  GroupPurge purge_{session_, store_};
};

TEST_F(RebuildTest, PurgeDropsTheRecordsBeforeTheOldestArticleAndStopsThere) {
  env_.WriteDataFile("QX00.ngf", kStamp + Records(1, 10));
  auto steps = Opening("<4@x>");
  ScriptedServer server(steps);
  Connect(server);
  EXPECT_EQ(Purge(), GroupPurge::Outcome::kCut);
  EXPECT_EQ(File(), kStamp + Records(4, 10));
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
}

// A reader window may mark a record read while the purge copies the file: the mark must not
// be lost with the old file.
TEST_F(RebuildTest, PurgeKeepsReadFlagsMarkedWhileItRan) {
  env_.WriteDataFile("QX00.ngf", kStamp + Records(1, 6));
  const std::string old = env_.DataDir() + "/QX00.ngf";
  int oldFd = open(old.c_str(), O_RDWR);  // a reader that opened the file before the rename
  ASSERT_GE(oldFd, 0);
  ScriptedServer server(Opening("<3@x>"));
  Connect(server);
  // Record 5's flag in the old file, marked after the copy was made.
  const off_t flagOfRecord5 =
      14 + 4 * static_cast<off_t>(Record(1).size()) + static_cast<off_t>(Record(5).rfind("1\n0\n"));
  purge_.onReplaced = [&] { ASSERT_EQ(pwrite(oldFd, "0", 1, flagOfRecord5), 1); };
  EXPECT_EQ(Purge(), GroupPurge::Outcome::kCut);
  close(oldFd);
  EXPECT_EQ(File(), kStamp + Record(3) + Record(4) + Record(5, '0') + Record(6));
}

TEST_F(RebuildTest, PurgeLeavesAFileWhoseSecondRecordIsTheOldest) {
  env_.WriteDataFile("QX00.ngf", kStamp + Records(1, 10));
  ScriptedServer server(Opening("<2@x>"));
  Connect(server);
  EXPECT_EQ(Purge(), GroupPurge::Outcome::kUnchanged);
  EXPECT_EQ(File(), kStamp + Records(1, 10));
}

// The newest ten records are asked for, newest last; the file is wiped only when every one of
// them is gone (430). Any other answer leaves the file: an article that exists (223), one the
// server will not say (480 authentication wanted, 502 not allowed), a server in trouble (503,
// 400), a refused or misunderstood command (500, 501), or no article number in this group (423).
// A Message-ID that could break the command is never sent.
struct WipeCase {
  const char* name;
  const char* answerFor15;  // the answer to the STAT of the newest record
  GroupPurge::Outcome outcome;
};
class PurgeWipeTest : public RebuildTest, public ::testing::WithParamInterface<WipeCase> {};

TEST_P(PurgeWipeTest, WipesOnlyWhenTheNewestAreAllGone) {
  std::string bad = "bad id\nauthor\ndate\n<with blank@x>\n1\n0\n";
  env_.WriteDataFile("QX00.ngf", kStamp + Records(1, 5) + bad + Records(7, 15));
  std::vector<ScriptStep> steps = Opening("<100@x>");
  for (int n = 7; n <= 14; ++n) {
    steps.push_back(script::Expect("STAT <" + std::to_string(n) + "@x>"));
    steps.push_back(script::SendLine("430 no such article"));
  }
  steps.push_back(script::Expect("STAT <15@x>"));
  steps.push_back(script::SendLine(GetParam().answerFor15));
  ScriptedServer server(steps);
  Connect(server);
  EXPECT_EQ(Purge(), GetParam().outcome);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_EQ(File(), GetParam().outcome == GroupPurge::Outcome::kWiped
                        ? std::string(kStamp)
                        : kStamp + Records(1, 5) + bad + Records(7, 15));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PurgeWipeTest,
    ::testing::Values(
        WipeCase{"AllGone", "430 no such article", GroupPurge::Outcome::kWiped},
        WipeCase{"NewestStillThere", "223 0 <15@x>", GroupPurge::Outcome::kUnchanged},
        WipeCase{"ServerFault", "503 program fault - command not performed",
                 GroupPurge::Outcome::kUnchanged},
        WipeCase{"AuthenticationWanted", "480 authentication required",
                 GroupPurge::Outcome::kUnchanged},
        WipeCase{"NotAllowed", "502 permission denied", GroupPurge::Outcome::kUnchanged},
        WipeCase{"ServiceEnds", "400 service discontinued", GroupPurge::Outcome::kUnchanged},
        WipeCase{"NotUnderstood", "500 command not recognized", GroupPurge::Outcome::kUnchanged},
        WipeCase{"SyntaxError", "501 syntax error", GroupPurge::Outcome::kUnchanged},
        WipeCase{"NoSuchNumber", "423 no such article number", GroupPurge::Outcome::kUnchanged},
        WipeCase{"NoGroupSelected", "412 no newsgroup selected", GroupPurge::Outcome::kUnchanged}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RebuildTest, PurgeSkipsBrokenFilesAndRefusedGroups) {
  env_.WriteDataFile("QX00.ngf", "260101 1200001\n" + Records(1, 3));  // no LF at byte 13
  ScriptedServer server({script::Expect("GROUP local.test"), script::SendLine("411 no group")});
  Connect(server);
  EXPECT_EQ(Purge(), GroupPurge::Outcome::kSkipped);
  env_.WriteDataFile("QX00.ngf", kStamp + Records(1, 3));
  EXPECT_EQ(Purge(), GroupPurge::Outcome::kSkipped);
  EXPECT_EQ(File(), kStamp + Records(1, 3));
  EXPECT_EQ(purge_.Purge("local.test", "../QX00.ngf"), GroupPurge::Outcome::kSkipped);
}

// The bare STAT that names the group's oldest article answered with anything but 223 (or 423,
// which NEXT follows): the group is skipped, whatever its newest records would answer.
class PurgeOldestRefusedTest : public RebuildTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(PurgeOldestRefusedTest, SkipsTheGroup) {
  env_.WriteDataFile("QX00.ngf", kStamp + Records(1, 5));
  ScriptedServer server({script::Expect("GROUP local.test"),
                         script::SendLine("211 5 1 99 local.test"), script::Expect("STAT"),
                         script::SendLine(GetParam()), script::Silence(200ms)});
  Connect(server);
  EXPECT_EQ(Purge(), GroupPurge::Outcome::kSkipped);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_EQ(server.Lines(), (std::vector<std::string>{"GROUP local.test", "STAT"}));
  EXPECT_EQ(File(), kStamp + Records(1, 5));
}

INSTANTIATE_TEST_SUITE_P(Answers, PurgeOldestRefusedTest,
                         ::testing::Values("503 program fault", "480 authentication required",
                                           "502 permission denied", "412 no newsgroup selected",
                                           "420 no current article", "430 no such article",
                                           "500 command not recognized"),
                         [](const auto& info) { return "Code" + std::string(info.param, 3); });

// A named pipe under the group file's name: the start-up purge neither waits on it (which would
// hold the start-up job, and quit, for good) nor asks the server anything for it.
TEST_F(RebuildTest, PurgeRefusesAPipeUnderTheGroupFilesNameWithoutWaiting) {
  PlantedPipe pipe(store_.PathOf("QX00.ngf"));
  ASSERT_TRUE(pipe.Planted());
  ScriptedServer server({script::Silence(200ms)});
  Connect(server);
  GroupPurge::Outcome outcome = GroupPurge::Outcome::kCut;
  EXPECT_TRUE(pipe.EndsWithoutWaiting([&] { outcome = Purge(); }));
  EXPECT_EQ(outcome, GroupPurge::Outcome::kNotAFile);
  EXPECT_TRUE(server.Lines().empty());
}

TEST_F(RebuildTest, RebuildKindsLeaveWhatTheFetchContinuesFrom) {
  const std::string back = "251229 101010";
  env_.WriteDataFile("QX00.ngf", kStamp + Records(1, 50) + "torn\nrecord\n");
  ASSERT_TRUE(RebuildGroupFile(store_, "QX00.ngf", RebuildKind::kFromLastRead, back));
  EXPECT_EQ(File(), back + "\n" + Record(50));

  // A last record without a usable Message-ID leaves the file as it was.
  const std::string noID = std::string(kStamp) + "s\na\nd\nno-id\n1\n0\n";
  env_.WriteDataFile("QX00.ngf", noID);
  EXPECT_FALSE(RebuildGroupFile(store_, "QX00.ngf", RebuildKind::kFromLastRead, back));
  EXPECT_EQ(File(), noID);

  ASSERT_TRUE(RebuildGroupFile(store_, "QX00.ngf", RebuildKind::kFullGroup, back));
  EXPECT_EQ(File(), back + "\n");
  ASSERT_TRUE(RebuildGroupFile(store_, "QX00.ngf", RebuildKind::kLast500, back));
  EXPECT_FALSE(store_.Exists("QX00.ngf"));
  EXPECT_FALSE(RebuildGroupFile(store_, "Killfile", RebuildKind::kFullGroup, back));
  EXPECT_TRUE(RebuildEmptiesFile(RebuildKind::kLast500));
  EXPECT_TRUE(RebuildEmptiesFile(RebuildKind::kFullGroup));
  EXPECT_FALSE(RebuildEmptiesFile(RebuildKind::kFromLastRead));
}

// A rewrite that cannot be put in place (a directory under the group file's name) fails with
// its reason, and the directory is left as it was.
TEST_F(RebuildTest, ARebuildThatCannotBeWrittenSaysWhy) {
  ASSERT_EQ(mkdir((env_.DataDir() + "/QX00.ngf").c_str(), 0755), 0);
  std::string err;
  EXPECT_FALSE(
      RebuildGroupFile(store_, "QX00.ngf", RebuildKind::kFullGroup, "251229 101010", &err));
  EXPECT_NE(err.find("cannot replace "), std::string::npos) << err;
  EXPECT_NE(err.find("Is a directory"), std::string::npos) << err;
  struct stat info;
  ASSERT_EQ(stat((env_.DataDir() + "/QX00.ngf").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// A purge whose copy cannot be written (the disk refuses more bytes: here a file size limit in
// a child process) leaves the group file whole and gives the reason.
TEST_F(RebuildTest, APurgeThatCannotWriteItsCopyKeepsTheFileAndSaysWhy) {
  const std::string before = kStamp + Records(1, 10);
  env_.WriteDataFile("QX00.ngf", before);
  ScriptedServer server(Opening("<4@x>"));
  Connect(server);
  // Only the stamp line fits: the kept records do not.
  const std::string said = UnderFileSizeLimit(20, [&] {
    std::string err;
    const GroupPurge::Outcome outcome = purge_.Purge("local.test", "QX00.ngf", &err);
    return (outcome == GroupPurge::Outcome::kUnchanged ? "unchanged " : "other ") + err;
  });
  EXPECT_EQ(said.rfind("unchanged cannot write ", 0), 0u) << said;
  EXPECT_NE(said.find("File too large"), std::string::npos) << said;
  EXPECT_EQ(File(), before);
}

}  // namespace
