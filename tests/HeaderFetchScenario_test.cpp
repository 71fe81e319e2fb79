// "Update Group" against INN on loopback, with groups and articles the tests make themselves:
// the group file record by record against what INN serves, a second update, the kill and filter
// files, and the choices for a new group.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/SettingsFile.h"
#include "tests/support/InnServer.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

// The records of a group file, each as its six lines joined by LF.
std::vector<std::string> RecordsOf(const std::string& file) {
  std::vector<std::string> lines;
  // The first 14 bytes are the stamp, 13 characters and its LF, so the records start at byte 14. A
  // file with the stamp alone, or with nothing, yields no records.
  std::istringstream in(file.size() > 14 ? file.substr(14) : "");
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::vector<std::string> records;
  // Only full groups of six lines become records: 13 lines give two, and the thirteenth is dropped
  // without a sign. A caller that must notice leftovers has to compare the file's size as well.
  for (size_t i = 0; i + 6 <= lines.size(); i += 6) {
    std::string record;
    for (size_t j = 0; j < 6; ++j) record += lines[i + j] + "\n";
    records.push_back(record);
  }
  return records;
}

// The Message-ID (line 4) of each record.
std::vector<std::string> MessageIDsOf(const std::vector<std::string>& records) {
  std::vector<std::string> ids;
  for (const std::string& record : records) {
    size_t start = 0;
    for (int i = 0; i < 3; ++i) start = record.find('\n', start) + 1;
    ids.push_back(record.substr(start, record.find('\n', start) - start));
  }
  return ids;
}

// Makes `group` in INN with `count` generated articles; false when loading failed.
bool LoadInnGroup(const std::string& group, int count, int seed) {
  std::string load = "timeout 200 " ORVIK_SOURCE_DIR "/tests/support/inn/inn-load-articles.sh " +
                     group + " " + std::to_string(count) + " " + std::to_string(seed) +
                     " >/dev/null";
  return std::system(load.c_str()) == 0;
}

class HeaderFetchScenario : public ::testing::Test {
 protected:
  void SetUp() override { StartInn(); }

  // Writes the files the program starts from, so call it before the first UpdateGroup, which does
  // the starting. It writes no QX00.ngf, so the group counts as new, and newGroupFetch decides
  // what is fetched: 1 asks, 2 takes the last 500 articles, 3 takes all.
  void Prepare(const std::string& group, int newGroupFetch) {
    SettingsRecord settings;
    settings.NewsServer = "127.0.0.1";
    settings.NewGroupFetch = newGroupFetch;
    program_.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
    program_.WriteDataFile("Subscribed", "1\n" + group + " y\nQX00.ngf\n");
  }
  // Starts the program, selects the group and runs "Update Group" (with `answer` queued for a
  // question), waiting until everything is idle again.
  void UpdateGroup(const std::string& answer = "") {
    // Only the first call starts the program and selects the group; a later call in the same test
    // updates the group that is still selected. A failed ASSERT leaves just this function, so the
    // test body goes on to its own checks.
    if (!program_.Running()) {
      ASSERT_TRUE(program_.Start());
      ASSERT_TRUE(status_.WaitFor("i: Network - Ready", 30s)) << status_.Text();
      // The script is a wait, the selection and another wait, so success is exactly three "ok"
      // lines.
      ASSERT_EQ(program_.Run(WaitLine(60) + "select Orvik \"Subscribed Groups\" 0\n" + WaitLine(30)),
                "ok\nok\nok\n");
    }
    std::string script;
    // The answer must be queued ahead of the menu command, because the question comes up while
    // that command runs.
    if (!answer.empty()) script += "alert \"" + answer + "\"\n";
    script += "menu Orvik Group \"Update Group\"\n" + WaitLine(120);
    std::string out = program_.Run(script);
    EXPECT_EQ(out.find("error"), std::string::npos) << out << status_.Text();
  }
  std::string GroupFile() { return program_.ReadDataFile("QX00.ngf"); }

  ProgramHarness program_;
  // Declared after program_ because members are built in declaration order and this one needs the
  // harness's display.
  StatusHistory status_{program_.Display()};
};

TEST_F(HeaderFetchScenario, GroupFileMatchesWhatInnServesAndSecondUpdateAppends) {
  const std::string group = NewInnGroupName("fetch.records");
  // The last part of the group's name goes into every Message-ID. INN refuses an ID it has seen
  // before, so fixed IDs would fail on a second run against the same server.
  const std::string run = group.substr(group.rfind('.') + 1);
  auto id = [&](const std::string& name) { return name + "." + run + "@orvik.test"; };
  std::string longReferences;
  // Builds a folded References header: after every eighth ID (i = 7, 15, 23, 31, 39) comes a line
  // break and a blank, which marks a continuation line. The last fold falls just before the root
  // ID, so the join checked further down lies on a fold.
  for (int i = 0; i < 40; ++i) {
    longReferences += "<older" + std::to_string(i) + "." + run + "@orvik.test>";
    longReferences += i % 8 == 7 ? "\n " : " ";
  }
  longReferences += "<" + id("root") + ">";
  std::vector<InnArticle> first = {
      {"Ann Lee <ann@example.com>", "Kernel panic on boot", id("root"), ""},
      {"bob@example.com (Bob Stone)", "Re: Kernel panic on boot", id("bob"), "<" + id("root") + ">"},
      {"\"Cy Quote\" <cy@example.com>", "Re: Kernel panic on boot", id("cy"),
       "<" + id("root") + "> <" + id("bob") + ">"},
      {"Deep Thread <deep@example.com>", "Re: long thread", id("long"), longReferences},
      {"Orphan <orphan@example.com>", "Re: no references here", id("orphan"), ""},
      {"Spammer <spam@example.com>", "Buy now", id("spam"), ""},
      {"Iggy <iggy@example.com>", "Ignored but indexed", id("iggy"), ""},
      {"Ann Lee <ann@example.com>", "MAKE MONEY FAST", id("money"), ""}};
  FeedInn(group, first);
  Prepare(group, 3);
  // Each kill record is three lines: offender, stamp, type. Type 1 keeps the spam article out of
  // the file, while type 0 lets the iggy article in but already marked read. The filter expression
  // matches as part of the subject "MAKE MONEY FAST".
  program_.WriteDataFile("Killfile", "spam@example.com\n000000\n1\niggy@example.com\n000000\n0\n");
  program_.WriteDataFile("Filterfile", "MAKE MONEY\n");

  UpdateGroup();
  std::vector<std::string> served = InnOverview(group);
  ASSERT_EQ(served.size(), first.size());
  // A name written before "<" keeps the blank in front of the bracket, as in "Ann Lee ", while
  // names taken from parentheses or quotes have none. The killed and filtered articles have no
  // entry, so they must be skipped before at() is called, which throws on a missing key.
  const std::map<std::string, std::string> authors = {
      {id("root"), "Ann Lee "}, {id("bob"), "Bob Stone"},  {id("cy"), "Cy Quote"},
      {id("long"), "Deep Thread "}, {id("orphan"), "Orphan "}, {id("iggy"), "Iggy "}};
  std::vector<std::string> expected;
  for (const std::string& line : served) {
    // Overview fields run number, subject, from, date, Message-ID, references. Taking date and
    // references from the server's own answer spares the test from predicting what INN fills in or
    // unfolds.
    std::vector<std::string> f = OverviewFields(line);
    ASSERT_GE(f.size(), 6u) << line;
    std::string messageID = f[4].substr(1, f[4].size() - 2);
    if (messageID == id("spam") || messageID == id("money")) continue;  // killed, filtered
    std::string flag = messageID == id("iggy") ? "0" : "1";
    expected.push_back(f[1] + "\n" + authors.at(messageID) + "\n" + f[3] + "\n" + f[4] + "\n" +
                       flag + "\n" + (f[5].empty() ? "0" : f[5]) + "\n");
  }
  std::string file = GroupFile();
  ASSERT_GE(file.size(), 14u);
  EXPECT_EQ(file[13], '\n');
  EXPECT_NE(file.substr(0, 13), "990101 010000");
  EXPECT_EQ(RecordsOf(file), expected);
  // The exact size, 14 bytes of stamp plus all expected records, catches stray trailing lines that
  // RecordsOf would leave out.
  EXPECT_EQ(file.size(), 14 + [&] {
    size_t n = 0;
    for (const auto& r : expected) n += r.size();
    return n;
  }());
  // The long References arrive whole, unfolded by the server.
  EXPECT_NE(file.find("<older0." + run + "@orvik.test>"), std::string::npos);
  EXPECT_NE(file.find("<older39." + run + "@orvik.test> <" + id("root") + ">"), std::string::npos);
  EXPECT_TRUE(status_.Contains("i: Fetching Headers - [XOVER]")) << status_.Text();
  EXPECT_TRUE(status_.Contains("i: Header fetch completed")) << status_.Text();

  // Two more articles: the second update appends only them, and every older record is read.
  FeedInn(group, {{"Ann Lee <ann@example.com>", "Second round", id("second"), ""},
               {"bob@example.com (Bob Stone)", "Re: Second round", id("third"),
                "<" + id("second") + ">"}});
  UpdateGroup();
  std::vector<std::string> records = RecordsOf(GroupFile());
  ASSERT_EQ(records.size(), expected.size() + 2);
  for (size_t i = 0; i < expected.size(); ++i) {
    std::string read = expected[i];
    // Steps back over the last two lines to the flag. In a record ending ">\n1\n0\n" of size n,
    // the inner search starts on the final '0' at n-2 and finds the LF at n-3; the outer one
    // starts at n-4 and finds the LF at n-5, so the flag is at n-4.
    size_t flag = read.rfind("\n", read.rfind("\n", read.size() - 2) - 1) + 1;
    read[flag] = '0';
    EXPECT_EQ(records[i], read);
  }
  EXPECT_NE(records[expected.size()].find("Second round\nAnn Lee \n"), std::string::npos);
  // The reply is the last record: its flag is 1, unread, and its references line names the article
  // before it.
  EXPECT_NE(records.back().find("\n1\n<" + id("second") + ">\n"), std::string::npos);
  EXPECT_EQ(GroupFile().substr(0, 13), file.substr(0, 13));  // the stamp stays
}

// One way of choosing how much of a new group to fetch. The answer is empty where the setting
// decides by itself and no question is expected; records is the count the group file must then
// hold.
struct ChoiceCase {
  const char* name;
  int newGroupFetch;
  const char* answer;
  size_t records;
};

class NewGroupChoiceScenario : public HeaderFetchScenario,
                               public ::testing::WithParamInterface<ChoiceCase> {};

// A new group of 520 articles: the last 500, or all of them, as asked or as set.
TEST_P(NewGroupChoiceScenario, FetchesTheChosenArticles) {
  static const std::string group = [] {
    std::string name = NewInnGroupName("fetch.choice");
    return LoadInnGroup(name, 520, 7) ? name : std::string();
  }();
  ASSERT_FALSE(group.empty()) << "inn-load-articles.sh failed";
  Prepare(group, GetParam().newGroupFetch);
  UpdateGroup(GetParam().answer);
  EXPECT_EQ(RecordsOf(GroupFile()).size(), GetParam().records);
  std::string alerts = program_.Run("alerts\n");
  if (GetParam().newGroupFetch == 1) {
    EXPECT_NE(alerts.find("alert \"Warning\" text=\"Get ALL articles or just the last 500?\" "
                          "buttons=\"Get All.\",\"Get 500\" answer=\"" +
                          std::string(GetParam().answer) + "\""),
              std::string::npos)
        << alerts;
  } else {
    EXPECT_EQ(alerts, "ok\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Choices, NewGroupChoiceScenario,
                         ::testing::Values(ChoiceCase{"Ask500", 1, "Get 500", 500},
                                           ChoiceCase{"AskAll", 1, "Get All.", 520},
                                           ChoiceCase{"Last500", 2, "", 500},
                                           ChoiceCase{"All", 3, "", 520}),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeptPartCase {
  const char* name;
  size_t kept;     // the records of the first fetch that the file still holds
  bool staleLast;  // QX00.last is the first fetch's (which no longer matches), or missing
};

class KeptPartScenario : public HeaderFetchScenario,
                         public ::testing::WithParamInterface<KeptPartCase> {};

// A group file holding only the first records of a group of 4,000 articles, with nothing
// remembered that matches it (a first fetch killed early leaves this): its newest record lies
// too far below the group's end for the search, so the update goes over the group again from
// its first article. Every article is then in the file exactly once, in the server's order.
TEST_P(KeptPartScenario, UpdateAppendsEveryMissingArticleOnce) {
  constexpr size_t kArticles = 4000;
  static const std::string group = [] {
    std::string name = NewInnGroupName("fetch.kept");
    return LoadInnGroup(name, kArticles, 11) ? name : std::string();
  }();
  ASSERT_FALSE(group.empty()) << "inn-load-articles.sh failed";
  Prepare(group, 3);
  UpdateGroup();
  const std::string whole = GroupFile();
  const std::vector<std::string> served = RecordsOf(whole);
  ASSERT_EQ(served.size(), kArticles);

  std::string kept = whole.substr(0, 14);
  for (size_t i = 0; i < GetParam().kept; ++i) kept += served[i];
  // Put in place by rename, as the program itself rewrites a group file.
  program_.WriteDataFile("QX00.ngf.kept", kept);
  std::filesystem::rename(program_.DataDir() + "/QX00.ngf.kept", program_.DataDir() + "/QX00.ngf");
  if (!GetParam().staleLast) std::filesystem::remove(program_.DataDir() + "/QX00.last");
  UpdateGroup();
  const std::vector<std::string> records = RecordsOf(GroupFile());
  EXPECT_EQ(records.size(), kArticles);
  EXPECT_TRUE(MessageIDsOf(records) == MessageIDsOf(served));  // (too long to print)
  // The kept records are the file's first, byte for byte but for their read flags.
  ASSERT_GE(records.size(), GetParam().kept);
  for (size_t i = 0; i < GetParam().kept; ++i) {
    std::string read = served[i];
    read[read.rfind('\n', read.rfind('\n', read.size() - 2) - 1) + 1] = '0';
    ASSERT_EQ(records[i], read) << "record " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Kept, KeptPartScenario,
                         ::testing::Values(KeptPartCase{"First1", 1, false},
                                           KeptPartCase{"First101", 101, false},
                                           KeptPartCase{"First500", 500, false},
                                           KeptPartCase{"First700", 700, false},
                                           KeptPartCase{"First101StaleLast", 101, true},
                                           KeptPartCase{"First3950", 3950, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
