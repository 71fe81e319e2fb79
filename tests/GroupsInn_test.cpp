// Managing groups against INN: the groups control window over the full LIST of a server with
// a few thousand groups, subscribing through it and fetching the group; the start-up purge of
// group files whose oldest articles were cancelled and expired on the server; and the rebuilds
// from the last read record and of the full group, each followed by the fetch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "config/SettingsFile.h"
#include "tests/support/GroupFiles.h"
#include "tests/support/InnServer.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

const std::string kInnScripts = ORVIK_SOURCE_DIR "/tests/support/inn/";

// The groups PREFIX.g0 .. PREFIX.g(count-1) on INN for the life of the object.
class InnGroups {
 public:
  InnGroups(std::string prefix, int count) : prefix_(std::move(prefix)), count_(count) {
    made_ = Script("make") == 0;
  }
  ~InnGroups() { Script("remove"); }
  bool Made() const { return made_; }
  std::string Name(int i) const { return prefix_ + ".g" + std::to_string(i); }

 private:
  int Script(const char* mode) const {
    const std::string command = "timeout 240 " + kInnScripts + "inn-make-groups.sh " + mode + " " +
                                prefix_ + " " + std::to_string(count_) + " >/dev/null";
    return std::system(command.c_str());
  }
  std::string prefix_;
  int count_;
  bool made_ = false;
};

// Cancels the articles and expires them from `group`'s overview, as a server's expiry does;
// with `cancelOnly` the expiry has not run yet, and GROUP still names a cancelled article.
void ExpireOnInn(const std::string& group, const std::vector<std::string>& ids,
                 bool cancelOnly = false) {
  std::string command = "timeout 60 " + kInnScripts + "inn-expire-articles.sh " +
                        (cancelOnly ? "--cancel-only " : "") + group;
  for (const std::string& id : ids) command += " '" + id + "'";
  ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0) << command;
}

// The Message-IDs of a group file's records, in order.
std::vector<std::string> RecordIDs(const std::string& file) {
  std::vector<std::string> ids;
  std::istringstream in(file.size() > 14 ? file.substr(14) : "");
  int n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    if (n % 6 == 3) ids.push_back(line);
  }
  return ids;
}

// The number after "selection=" on the line of the list `name` that `print` shows, or -1.
int Selection(const std::string& printed, const std::string& name) {
  std::smatch found;
  const std::regex line("list \"" + name + "\" rows=[0-9]+ selection=([0-9]+)");
  if (!std::regex_search(printed, found, line)) return -1;
  return std::stoi(found[1]);
}

class GroupsInnScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    StartInn();
    run_ = NewInnGroupName("x");
    run_ = run_.substr(run_.rfind('.') + 2);
  }

  void StartOnInn() {
    SettingsRecord settings;
    settings.NewsServer = "127.0.0.1";
    settings.NewGroupFetch = 3;  // a group new to the reader takes all its articles
    program_.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
    ASSERT_TRUE(program_.Start());
    ASSERT_TRUE(status_.WaitFor("i: Network - Ready", 30s)) << status_.Text();
    // The start-up job (group list, purge) holds the connection until it has purged.
    ASSERT_TRUE(status_.WaitFor("i: Group(s) Purged.", 120s)) << status_.Text();
    Out(WaitLine(60));
  }
  std::string Out(const std::string& lines) {
    std::string out = program_.Run(lines);
    EXPECT_EQ(out.find("error"), std::string::npos) << lines << out;
    return out;
  }
  std::string Id(const std::string& name) const { return name + "." + run_ + "@orvik.test"; }
  std::vector<InnArticle> Articles(const std::string& tag, int from, int to) const {
    std::vector<InnArticle> articles;
    for (int i = from; i < to; ++i) {
      const std::string name = tag + std::to_string(i);
      articles.push_back({"Ann <ann@example.com>", "Article " + name, Id(name), ""});
    }
    return articles;
  }
  // Records of the articles TAGfrom .. TAG(to-1), unread but for those in `read`.
  std::vector<TestRecord> Records(const std::string& tag, int from, int to,
                                  const std::vector<int>& read = {}) const {
    std::vector<TestRecord> records;
    for (int i = from; i < to; ++i) {
      const std::string name = tag + std::to_string(i);
      bool isRead = std::find(read.begin(), read.end(), i) != read.end();
      records.push_back({"Article " + name, "Ann", "24 Dec 2026 05:00:00", "<" + Id(name) + ">",
                         isRead ? "0" : "1", "0"});
    }
    return records;
  }

  std::string run_;
  ProgramHarness program_;
  StatusHistory status_{program_.Display()};
};

TEST_F(GroupsInnScenario, GroupsControlListsAServerOfThousandsOfGroupsAndSubscribes) {
  constexpr int kGroups = 2500;
  InnGroups groups("orvik.glist.r" + run_, kGroups);
  ASSERT_TRUE(groups.Made());
  const std::string wanted = groups.Name(kGroups - 1);
  FeedInn(wanted, Articles("g", 0, 3));
  program_.WriteDataFile("Subscribed", "0\n");
  StartOnInn();

  // No NewsGroups yet: the start-up job has fetched the full list with LIST.
  Out("menu Orvik Config \"Groups control\"\n" + WaitLine(120));
  const std::string list = program_.ReadDataFile("NewsGroups");
  for (int i : {0, 1, kGroups / 2, kGroups - 1}) {
    EXPECT_NE(list.find("\n" + groups.Name(i) + " "), std::string::npos) << groups.Name(i);
  }
  std::string out = Out("print Config\n");
  std::smatch rows;
  ASSERT_TRUE(std::regex_search(out, rows, std::regex("list \"All Groups\" rows=([0-9]+)"))) << out;
  // Every line of the list is a row (tests running beside this one may add or drop groups, so
  // the count is the file's, not one asked of INN later).
  const int shown = std::stoi(rows[1]);
  EXPECT_GE(shown, kGroups);
  EXPECT_EQ(static_cast<int>(std::count(list.begin(), list.end(), '\n')), shown + 1);
  EXPECT_NE(list.find("\n" + std::to_string(shown) + " Groups listed."), std::string::npos);

  // Find takes upper case too, and Next goes on to the next match only.
  std::string query = wanted;
  for (char& c : query) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  out = Out("type Config Findgroup " + query + "\nclick Config FButton\nprint Config\n");
  const int found = Selection(out, "All Groups");
  ASSERT_GE(found, 0) << out;
  EXPECT_EQ(
      Out("rows Config \"All Groups\" " + std::to_string(found) + " " + std::to_string(found)),
      "row " + std::to_string(found) + ": \"" + wanted + " y  \" selected\nok\n");
  // Next goes on after the row found (to a later match or to none).
  out = Out("click Config NButton\nprint Config\n");
  const int next = Selection(out, "All Groups");
  EXPECT_TRUE(next == -1 || next > found) << out;

  // Subscribe, Apply, and the group's articles come with Update Group.
  Out("click Config FButton\nclick Config SButton\nclick Config AButton\n" + WaitLine(30));
  EXPECT_EQ(program_.ReadDataFile("Subscribed"), "1\n" + wanted + " y\nQX00.ngf\n");
  Out("select Orvik \"Subscribed Groups\" 0\n" + WaitLine(30) +
      "menu Orvik Group \"Update Group\"\n" + WaitLine(120));
  EXPECT_EQ(
      RecordIDs(program_.ReadDataFile("QX00.ngf")),
      (std::vector<std::string>{"<" + Id("g0") + ">", "<" + Id("g1") + ">", "<" + Id("g2") + ">"}));
}

// The start-up purge against what INN still holds after cancels and expiry: a file whose oldest
// articles went loses their records and keeps the rest byte for byte, read flags too; a file
// none of whose newest articles the server holds keeps only its stamp; a file whose newest
// article alone went, and whose oldest the server's oldest is not, stays as it was; a file whose
// oldest articles were cancelled but not yet expired is cut as well.
TEST_F(GroupsInnScenario, StartUpPurgeDropsRecordsOfArticlesCancelledAndExpired) {
  InnGroups groups("orvik.purge.r" + run_, 4);
  ASSERT_TRUE(groups.Made());
  const std::string cut = groups.Name(0), wiped = groups.Name(1), kept = groups.Name(2);
  const std::string cancelled = groups.Name(3);
  FeedInn(cut, Articles("c", 0, 14));
  std::vector<InnArticle> wipedArticles = Articles("w", 0, 12);
  wipedArticles.push_back({"Bo <bo@example.com>", "Still here", Id("still"), ""});
  FeedInn(wiped, wipedArticles);
  FeedInn(kept, Articles("k", 0, 6));
  FeedInn(cancelled, Articles("n", 0, 8));

  std::vector<std::string> gone;
  for (int i = 0; i < 4; ++i) gone.push_back("<" + Id("c" + std::to_string(i)) + ">");
  ExpireOnInn(cut, gone);
  gone.clear();
  for (int i = 0; i < 12; ++i) gone.push_back("<" + Id("w" + std::to_string(i)) + ">");
  ExpireOnInn(wiped, gone);
  ExpireOnInn(kept, {"<" + Id("k5") + ">"});
  ExpireOnInn(cancelled, {"<" + Id("n0") + ">", "<" + Id("n1") + ">", "<" + Id("n2") + ">"}, true);

  const std::vector<TestRecord> cutRecords = Records("c", 0, 14, {2, 5, 9});
  program_.WriteDataFile("QX00.ngf", GroupFileText(cutRecords));
  program_.WriteDataFile("QX01.ngf", GroupFileText(Records("w", 0, 12)));
  const std::string keptFile = GroupFileText(Records("k", 1, 6, {3}));
  program_.WriteDataFile("QX02.ngf", keptFile);
  const std::vector<TestRecord> cancelledRecords = Records("n", 0, 8, {6});
  program_.WriteDataFile("QX03.ngf", GroupFileText(cancelledRecords));
  program_.WriteDataFile("Subscribed", "4\n" + cut + " y\nQX00.ngf\n" + wiped + " y\nQX01.ngf\n" +
                                           kept + " y\nQX02.ngf\n" + cancelled + " y\nQX03.ngf\n");
  StartOnInn();

  EXPECT_EQ(program_.ReadDataFile("QX00.ngf"),
            "990101 010000\n" +
                RecordAreaText(std::vector<TestRecord>(cutRecords.begin() + 4, cutRecords.end())));
  EXPECT_EQ(program_.ReadDataFile("QX01.ngf"), "990101 010000\n");
  EXPECT_EQ(program_.ReadDataFile("QX02.ngf"), keptFile);
  // Before the server's expiry runs, GROUP names the first article cancelled: the purge goes on
  // to the oldest one still there.
  EXPECT_EQ(program_.ReadDataFile("QX03.ngf"),
            "990101 010000\n" + RecordAreaText(std::vector<TestRecord>(cancelledRecords.begin() + 3,
                                                                       cancelledRecords.end())));
}

// Rebuilding from the last read record keeps that record and fetches what came after it;
// rebuilding the full group fetches every article INN holds, in order.
TEST_F(GroupsInnScenario, RebuildsRewriteTheFileAndFetchAgainFromInn) {
  InnGroups groups("orvik.rebuild.r" + run_, 1);
  ASSERT_TRUE(groups.Made());
  const std::string group = groups.Name(0);
  FeedInn(group, Articles("r", 0, 5));
  program_.WriteDataFile("Subscribed", "1\n" + group + " y\nQX00.ngf\n");
  StartOnInn();
  Out("select Orvik \"Subscribed Groups\" 0\n" + WaitLine(30) +
      "menu Orvik Group \"Update Group\"\n" + WaitLine(120));
  auto ids = [&](int from, int to) {
    std::vector<std::string> wanted;
    for (int i = from; i < to; ++i) wanted.push_back("<" + Id("r" + std::to_string(i)) + ">");
    return wanted;
  };
  ASSERT_EQ(RecordIDs(program_.ReadDataFile("QX00.ngf")), ids(0, 5));

  FeedInn(group, Articles("r", 5, 7));
  Out("alert \"Yes, Rebuild.\"\nmenu Orvik Group \"Rebuild from last read\"\n" + WaitLine(120));
  EXPECT_EQ(RecordIDs(program_.ReadDataFile("QX00.ngf")), ids(4, 7));

  Out("alert \"Yes, Rebuild.\"\nmenu Orvik Group \"Rebuild full group\"\n" + WaitLine(120));
  EXPECT_EQ(RecordIDs(program_.ReadDataFile("QX00.ngf")), ids(0, 7));
  EXPECT_NE(Out("alerts\n").find("rebuild group file for group " + group + " from the first"),
            std::string::npos);
}

}  // namespace
