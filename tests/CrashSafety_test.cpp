// The program killed with SIGKILL at seeded random moments while it fetches the group list and
// while it fetches a group's headers from INN. After every kill each file of the data directory
// still reads as what it is, and a run that follows ends normally with every article of the
// group in its group file exactly once, in the server's order.
//
// A round starts from a fresh home: the program is killed twice in a row (the second run starts
// from what the first one left), then runs to its end. A moment is one of: a time after the
// start, drawn from the span in which an uninterrupted run changes its files; the N-th change
// the data directory reports (a file created, written, renamed); the N-th time the group file is
// seen to have grown, polled as fast as the watch turns, so that the kill often falls inside a
// write. ORVIK_CRASH_SEED replaces the base seed to replay or vary the rounds.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "config/SettingsFile.h"
#include "platform/storage/ScratchDirectory.h"
#include "tests/support/AnswerHoldingRelay.h"
#include "tests/support/InnServer.h"
#include "tests/support/OrvikProcess.h"
#include "tests/support/TimeScale.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kDefaultSeed = 20260611;
constexpr int kHeaderRounds = 12;
constexpr int kListRounds = 10;
constexpr int kKillsPerRound = 2;
constexpr int kArticles = 2000;
constexpr char kGroupFile[] = "QX00.ngf";

uint32_t BaseSeed() {
  if (const char* text = std::getenv("ORVIK_CRASH_SEED")) {
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
  }
  return kDefaultSeed;
}

// ---- When to kill -------------------------------------------------------------------------

// kAppend: the N-th time the group file is seen to have grown. The watch then turns fast
// enough to see the first pages of a write of records, so the kill usually falls inside it.
enum class MomentKind { kTime, kDirectoryChange, kAppend };

struct Moment {
  MomentKind kind;
  int64_t value;  // microseconds after the start, or how many changes or growths
};

std::string Describe(const Moment& m) {
  switch (m.kind) {
    case MomentKind::kTime:
      return "at " + std::to_string(m.value) + " us";
    case MomentKind::kDirectoryChange:
      return "at data directory change " + std::to_string(m.value);
    case MomentKind::kAppend:
      return "at group file growth " + std::to_string(m.value);
  }
  return "?";
}

// What one watched run showed.
struct Watched {
  bool killed = false;           // the moment came and the program was killed
  bool timedOut = false;         // it ran past the time limit and was killed
  int64_t lastChangeMicros = 0;  // when the data directory last changed
  int changes = 0;
  int growths = 0;
  int exitStatus = -1;  // of a run left to end
};

// Follows a running program's data directory: the changes inotify reports in it and the size
// of the group file, both polled in a tight loop so that the kill falls close to what the
// program is doing at that moment.
class DataDirectoryWatch {
 public:
  explicit DataDirectoryWatch(const std::string& dir)
      : groupFile_(dir + "/" + kGroupFile), fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) {
      inotify_add_watch(
          fd_, dir.c_str(),
          IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CLOSE_WRITE);
    }
  }
  ~DataDirectoryWatch() {
    if (fd_ >= 0) close(fd_);
  }
  DataDirectoryWatch(const DataDirectoryWatch&) = delete;
  DataDirectoryWatch& operator=(const DataDirectoryWatch&) = delete;
  bool Ok() const { return fd_ >= 0; }

  // Watches `child`, started at `start`, until it ends, until `moment` (if any) comes, when it
  // is killed, or until `limit` has passed, when it is killed too.
  Watched Follow(OrvikChild& child, Clock::time_point start, const std::optional<Moment>& moment,
                 std::chrono::seconds limit) {
    Watched seen;
    off_t size = FileSize();
    const Clock::time_point deadline = start + limit;
    for (uint64_t turn = 0;; ++turn) {
      if (turn % 16 == 0 && child.Ended()) break;
      const Clock::time_point now = Clock::now();
      const int64_t micros =
          std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
      if (now > deadline) {
        seen.timedOut = true;
        child.Kill();
        break;
      }
      // An append is watched for alone, so that the loop turns as fast as it can.
      const bool appendOnly = moment && moment->kind == MomentKind::kAppend;
      if (int events = appendOnly ? 0 : ReadEvents()) {
        seen.changes += events;
        seen.lastChangeMicros = micros;
      }
      if (off_t now_size = FileSize(); now_size != size) {
        size = now_size;
        ++seen.growths;
        seen.lastChangeMicros = micros;
      }
      if (moment && Came(*moment, seen, micros)) {
        child.Kill();
        seen.killed = true;
        break;
      }
    }
    return seen;
  }

 private:
  static bool Came(const Moment& m, const Watched& seen, int64_t micros) {
    switch (m.kind) {
      case MomentKind::kTime:
        return micros >= m.value;
      case MomentKind::kDirectoryChange:
        return seen.changes >= m.value;
      case MomentKind::kAppend:
        return seen.growths >= m.value;
    }
    return false;
  }
  off_t FileSize() const {
    struct stat st;
    return stat(groupFile_.c_str(), &st) == 0 ? st.st_size : -1;
  }
  int ReadEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    int events = 0;
    for (int reads = 0; reads < 64; ++reads) {
      ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        ++events;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return events;
  }

  std::string groupFile_;
  int fd_;
};

// ---- What the files must look like --------------------------------------------------------

std::vector<std::string> Lines(const std::string& text, bool* endsInLF) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      *endsInLF = false;
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  *endsInLF = true;
  return lines;
}

bool IsStamp(const std::string& line) {
  if (line.size() != 13 || line[6] != ' ') return false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (i != 6 && (line[i] < '0' || line[i] > '9')) return false;
  }
  return true;
}

bool HasControlBytes(const std::string& line) {
  return std::any_of(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\0'; });
}

// One record's six lines, as far as they go: subject, author, date, Message-ID, read flag,
// references.
bool RecordLinesFit(const std::vector<std::string>& lines, size_t first, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const std::string& line = lines[first + i];
    if (HasControlBytes(line)) return false;
    switch (i) {
      case 3:
        if (line.size() < 3 || line.front() != '<' || line.back() != '>') return false;
        break;
      case 4:
        if (line != "0" && line != "1") return false;
        break;
      case 5:
        if (!line.empty() && line != "0" && line.front() != '<') return false;
        break;
    }
  }
  return true;
}

struct GroupFileView {
  std::vector<std::string> messageIDs;  // of its whole records, in file order
  std::string problem;                  // empty when the file is sound
  bool tornTail = false;                // it ends inside its last record
};

// A group file: the stamp line, then six-line records. `tailMayBeTorn`: a file the program was
// killed while appending to may end in the first lines of a record (a following update is to
// cut them); nothing else may be out of place.
GroupFileView ReadGroupFile(const std::string& text, bool tailMayBeTorn) {
  GroupFileView view;
  bool endsInLF = true;
  std::vector<std::string> lines = Lines(text, &endsInLF);
  if (lines.empty() || !IsStamp(lines[0]) || text.size() < 14 || text[13] != '\n') {
    view.problem = "no stamp line";
    return view;
  }
  if (!endsInLF) lines.pop_back();  // a line cut short
  const size_t records = (lines.size() - 1) / 6;
  for (size_t r = 0; r < records; ++r) {
    const size_t first = 1 + r * 6;
    if (!RecordLinesFit(lines, first, 6)) {
      view.problem = "record " + std::to_string(r) + " (from line " + std::to_string(first + 1) +
                     ") is not a record: \"" + lines[first + 3] + "\" stands as its Message-ID";
      return view;
    }
    view.messageIDs.push_back(lines[first + 3]);
  }
  const size_t rest = (lines.size() - 1) % 6;
  view.tornTail = rest != 0 || !endsInLF;
  if (view.tornTail && !tailMayBeTorn) {
    view.problem = "ends inside a record (" + std::to_string(rest) + " whole lines after record " +
                   std::to_string(records) + ")";
  } else if (view.tornTail && !RecordLinesFit(lines, 1 + records * 6, rest)) {
    view.problem = "its last, unfinished record is not the start of a record";
  }
  return view;
}

// A group list file: the stamp line, "NAME S" lines, and the trailer "N Groups listed." that
// counts them. Returns the group names, or a problem.
std::string ReadGroupList(const std::string& text, std::vector<std::string>* names) {
  bool endsInLF = true;
  std::vector<std::string> lines = Lines(text, &endsInLF);
  if (lines.size() < 2 || !IsStamp(lines[0])) return "no stamp line";
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    size_t blank = line.find(' ');
    if (blank == 0 || blank == std::string::npos || blank + 2 != line.size() ||
        HasControlBytes(line)) {
      return "line " + std::to_string(i + 1) + " is not a group line: \"" + line + "\"";
    }
    names->push_back(line.substr(0, blank));
  }
  const std::string trailer = std::to_string(names->size()) + " Groups listed.";
  if (lines.back() != trailer) {
    return "last line \"" + lines.back() + "\" instead of \"" + trailer + "\"";
  }
  return "";
}

// The raw LIST or NEWGROUPS answer kept while it is turned into group lines: CR LF lines up to
// and including the end line.
bool IsWholeListAnswer(const std::string& text) {
  if (text.size() < 3 || text.compare(text.size() - 3, 3, ".\r\n") != 0) return false;
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at) {
    if (at == 0 || text[at - 1] != '\r') return false;
  }
  return true;
}

// A temporary file of a rewrite by rename: ".NAME.tmp-...".
bool IsRewriteTemporary(const std::string& name) {
  return name.size() > 1 && name[0] == '.' && name.find(".tmp-") != std::string::npos;
}

struct DirectoryReport {
  std::vector<std::string> problems;
  std::vector<std::string> messageIDs;  // of the group file's whole records
  std::vector<std::string> listedGroups;
  bool tornTail = false;
  int temporaries = 0;
};

std::string ReadAll(const std::string& path) {
  std::string text;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return text;
  char buffer[65536];
  while (size_t got = std::fread(buffer, 1, sizeof buffer, in)) text.append(buffer, got);
  std::fclose(in);
  return text;
}

// Every file of the data directory, each read as what its name says it is. `afterKill`: the
// program was killed just now, so the files of a rewrite in progress and a group file torn
// inside its last record are what a kill may leave; after a run that ended normally neither is.
DirectoryReport CheckDataDirectory(const std::string& dir,
                                   const std::map<std::string, std::string>& unchanged,
                                   bool afterKill) {
  DirectoryReport report;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    const std::string text = ReadAll(entry.path().string());
    auto problem = [&](const std::string& what) { report.problems.push_back(name + ": " + what); };
    if (auto kept = unchanged.find(name); kept != unchanged.end()) {
      if (text != kept->second) problem("changed, though nothing was to change it");
    } else if (name == "NewsGroups" || name == "LatestGroups") {
      std::vector<std::string> names;
      if (std::string wrong = ReadGroupList(text, &names); !wrong.empty()) problem(wrong);
      if (name == "NewsGroups") report.listedGroups = names;
    } else if (name == "tempqx1") {
      if (!afterKill) problem("left behind by a run that ended normally");
      if (!IsWholeListAnswer(text)) problem("not a whole list answer");
    } else if (name == kGroupFile) {
      GroupFileView view = ReadGroupFile(text, afterKill);
      if (!view.problem.empty()) problem(view.problem);
      report.messageIDs = view.messageIDs;
      report.tornTail = view.tornTail;
    } else if (name == "QX00.last") {
      // The newest article of the last fetch, remembered in one line; the program checks it
      // against the group file before it trusts it, so a stale one is allowed.
      unsigned long long number, size, inode, lastRecordAt, unreadFrom;
      char id[1025];
      if (std::sscanf(text.c_str(), "%llu %llu %llu %llu %llu %1024s", &number, &size, &inode,
                      &lastRecordAt, &unreadFrom, id) != 6 ||
          text.back() != '\n' || std::count(text.begin(), text.end(), '\n') != 1) {
        problem("not one line naming the newest article");
      }
    } else if (IsRewriteTemporary(name)) {
      ++report.temporaries;
      if (!afterKill)
        problem("temporary file of an interrupted rewrite still there after a whole run");
    } else {
      problem("unexpected file");
    }
  }
  if (error) report.problems.push_back("cannot list " + dir + ": " + error.message());
  return report;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

// ---- The rounds -----------------------------------------------------------------------------

// How an uninterrupted run went, for drawing moments within it.
struct Calibration {
  int64_t spanMicros = 0;
  int changes = 0;
  int growths = 0;
  int exitStatus = -1;  // of a run left to end
};

// A time, a directory change or, for half of the moments where the group file grows, a growth.
Moment DrawMoment(std::mt19937& random, const Calibration& c, bool withGrowth) {
  std::uniform_int_distribution<int> kinds(0, withGrowth && c.growths > 0 ? 3 : 1);
  switch (kinds(random)) {
    case 0:
      return {MomentKind::kTime, std::uniform_int_distribution<int64_t>(
                                     0, std::max<int64_t>(c.spanMicros, 1))(random)};
    case 1:
      return {MomentKind::kDirectoryChange,
              std::uniform_int_distribution<int64_t>(1, std::max(c.changes, 1))(random)};
    default:
      return {MomentKind::kAppend, std::uniform_int_distribution<int64_t>(1, c.growths)(random)};
  }
}

std::string FetchScript() {
  const std::string wait = std::to_string(ScaledSeconds(60));
  return "start\nwait " + wait + "\nselect Orvik \"Subscribed Groups\" 0\nwait " + wait +
         "\nmenu Orvik Group \"Update Group\"\nwait " + std::to_string(ScaledSeconds(120)) +
         "\nquit\n";
}

std::string StartupScript() {
  return "start\nwait " + std::to_string(ScaledSeconds(60)) + "\nquit\n";
}

// Articles whose References name up to the 80 articles before them, so that every record is
// long and the batches of records are written in large pieces, as in a deep thread.
std::vector<InnArticle> LongThreadArticles(const std::string& run) {
  std::vector<InnArticle> articles;
  for (int i = 0; i < kArticles; ++i) {
    InnArticle a;
    a.from =
        "Poster " + std::to_string(i % 17) + " <poster" + std::to_string(i % 17) + "@example.com>";
    a.subject = i == 0 ? "A long thread" : "Re: A long thread";
    a.id = "crash." + std::to_string(i) + "." + run + "@orvik.test";
    for (int back = std::min(i, 80); back >= 1; --back) {
      a.references += "<crash." + std::to_string(i - back) + "." + run + "@orvik.test>";
      if (back > 1) a.references += back % 8 == 1 ? "\n " : " ";
    }
    articles.push_back(a);
  }
  return articles;
}

std::vector<std::string> ServedMessageIDs(const std::string& group) {
  std::vector<std::string> ids;
  for (const std::string& line : InnOverview(group)) {
    std::vector<std::string> fields = OverviewFields(line);
    if (fields.size() > 4) ids.push_back(fields[4]);
  }
  return ids;
}

// How the group file's Message-IDs differ from the server's: the missing and the doubled.
std::string Difference(const std::vector<std::string>& file,
                       const std::vector<std::string>& served) {
  std::map<std::string, int> count;
  for (const std::string& id : file) ++count[id];
  int missing = 0, doubled = 0;
  std::string example;
  for (const std::string& id : served) {
    if (count[id] == 0) {
      ++missing;
      if (example.empty()) example = "missing " + id;
    }
  }
  for (const auto& [id, n] : count) {
    if (n > 1) {
      doubled += n - 1;
      if (example.empty()) example = "doubled " + id;
    }
  }
  return std::to_string(file.size()) + " readable records for " + std::to_string(served.size()) +
         " articles: " + std::to_string(missing) + " missing, " + std::to_string(doubled) +
         " doubled; " + example;
}

// What the rounds of one test saw.
struct RoundsSeen {
  int kills = 0;
  int tornTails = 0;    // kills that left the group file ending inside a record
  int temporaries = 0;  // kills that left a temporary file of a rewrite
};

class CrashSafety : public ::testing::Test {
 protected:
  // Checks what the whole run that ends a round left, told how the round went.
  using WholeRunCheck = std::function<void(const DirectoryReport&, const std::string& story)>;

  void SetUp() override {
    StartInn();
    SettingsRecord settings;
    settings.NewsServer = "127.0.0.1";
    settings.NewGroupFetch = 3;  // a new group: every article, without asking
    settingsText_ = FormatSettingsFile(settings);
  }

  // A fresh data directory in `home` with the settings and, when `group` is given, Subscribed
  // holding that group in QX00.ngf. Returns the files no run may change.
  std::map<std::string, std::string> Prepare(const ScratchDirectory& home,
                                             const std::string& group) {
    std::map<std::string, std::string> files = {{kSettingsFileName, settingsText_}};
    if (!group.empty()) files["Subscribed"] = "1\n" + group + " y\n" + kGroupFile + "\n";
    home.MakeDir("orvik");
    for (const auto& [name, text] : files) home.Write("orvik/" + name, text);
    return files;
  }

  // Runs `script` in `home`, killing it at `moment`; returns what was watched. Whatever the
  // run wrote to standard error must hold no sanitizer report, killed or not.
  Watched RunOnce(const std::string& script, const ScratchDirectory& home,
                  const std::optional<Moment>& moment) {
    DataDirectoryWatch watch(home.Sub("orvik"));
    EXPECT_TRUE(watch.Ok());
    const Clock::time_point start = Clock::now();
    OrvikChild child(script, home.Path());
    EXPECT_TRUE(child.Started());
    Watched seen = watch.Follow(child, start, moment, std::chrono::seconds(ScaledSeconds(60)));
    OrvikRun run = child.Finish(ScaledSeconds(10));
    seen.exitStatus = run.exitStatus;
    EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;
    return seen;
  }

  // A whole run of `script` from a fresh home, for the span and the counts the moments are
  // drawn from; `check` judges what it left.
  Calibration Calibrate(const std::string& script, const std::string& group,
                        const WholeRunCheck& check) {
    ScratchDirectory home;
    std::map<std::string, std::string> unchanged = Prepare(home, group);
    Watched seen = RunOnce(script, home, std::nullopt);
    EXPECT_FALSE(seen.timedOut);
    EXPECT_EQ(seen.exitStatus, 0);
    DirectoryReport report = CheckDataDirectory(home.Sub("orvik"), unchanged, false);
    EXPECT_TRUE(report.problems.empty()) << Joined(report.problems);
    check(report, "an uninterrupted run");
    return {seen.lastChangeMicros, seen.changes, seen.growths};
  }

  // `rounds` rounds from fresh homes, seeded from `seed` on: kKillsPerRound runs of `script`
  // killed at drawn moments, the files checked after each, then a whole run judged by `check`.
  RoundsSeen RunRounds(const std::string& script, const std::string& group, uint32_t seed,
                       int rounds, const Calibration& calibration, const WholeRunCheck& check) {
    RoundsSeen seen;
    for (int round = 0; round < rounds; ++round) {
      std::mt19937 random(seed + round);
      ScratchDirectory home;
      std::map<std::string, std::string> unchanged = Prepare(home, group);
      std::string story = "seed " + std::to_string(seed + round) + ":";
      for (int k = 0; k < kKillsPerRound; ++k) {
        Moment moment = DrawMoment(random, calibration, !group.empty());
        Watched run = RunOnce(script, home, moment);
        EXPECT_FALSE(run.timedOut) << story;
        story += run.killed ? " killed " + Describe(moment) + ";" : " ran to its end;";
        seen.kills += run.killed;
        DirectoryReport report = CheckDataDirectory(home.Sub("orvik"), unchanged, true);
        EXPECT_TRUE(report.problems.empty()) << story << "\n" << Joined(report.problems);
        seen.tornTails += report.tornTail;
        seen.temporaries += report.temporaries > 0;
      }
      story += " then a whole run";
      Watched run = RunOnce(script, home, std::nullopt);
      EXPECT_FALSE(run.timedOut) << story;
      EXPECT_EQ(run.exitStatus, 0) << story;
      DirectoryReport report = CheckDataDirectory(home.Sub("orvik"), unchanged, false);
      EXPECT_TRUE(report.problems.empty()) << story << ":\n" << Joined(report.problems);
      check(report, story);
    }
    // The moments lie within an uninterrupted run: most of them must come.
    EXPECT_GE(seen.kills, rounds) << "of " << rounds * kKillsPerRound << " planned kills";
    return seen;
  }

  std::string settingsText_;
};

TEST_F(CrashSafety, KilledDuringHeaderFetchLosesAndDoublesNoArticle) {
  const std::string group = NewInnGroupName("crash.fetch");
  ASSERT_NO_FATAL_FAILURE(FeedInn(group, LongThreadArticles(group.substr(group.rfind('.') + 1))));
  const std::vector<std::string> served = ServedMessageIDs(group);
  ASSERT_EQ(served.size(), static_cast<size_t>(kArticles));
  auto everyArticleOnce = [&](const DirectoryReport& report, const std::string& story) {
    EXPECT_TRUE(report.messageIDs == served)
        << story << ": " << Difference(report.messageIDs, served);
  };
  const std::string script = FetchScript();
  Calibration calibration = Calibrate(script, group, everyArticleOnce);
  ASSERT_FALSE(HasFailure());
  RoundsSeen seen =
      RunRounds(script, group, BaseSeed(), kHeaderRounds, calibration, everyArticleOnce);
  std::printf(
      "[ crash    ] %d kills in header fetches, %d left a torn group file, %d a "
      "temporary file\n",
      seen.kills, seen.tornTails, seen.temporaries);
}

// A first fetch killed early leaves a group file holding the group's first few hundred records
// and nothing remembered of that fetch: the newest record lies further below the group's end
// than the search for it reaches, and the next fetch goes over the group from its first article
// again. Each round kills the first fetch at one of its first appends (the group file made, then
// a batch of records or a few), checks the files, then lets a whole run follow.
constexpr int kEarlyKillRounds = 6;
// On a busy host a kill may land too late for that state; more rounds follow, up to this many in
// all, until one has made it.
constexpr int kMostEarlyKillRounds = 18;
constexpr int kEarlyArticles = 4000;
constexpr int kEarlyGrowths = 4;
// Records a search from the group's end does not reach (it looks at some 3,200 articles).
constexpr size_t kBeyondTheSearch = 3300;

TEST_F(CrashSafety, FirstFetchKilledEarlyLosesAndDoublesNoArticle) {
  const std::string group = NewInnGroupName("crash.early");
  const std::string run = group.substr(group.rfind('.') + 1);
  std::vector<InnArticle> articles;
  for (int i = 0; i < kEarlyArticles; ++i) {
    articles.push_back({"Poster " + std::to_string(i % 17) + " <poster@example.com>",
                        "Article " + std::to_string(i),
                        "early." + std::to_string(i) + "." + run + "@orvik.test", ""});
  }
  ASSERT_NO_FATAL_FAILURE(FeedInn(group, articles));
  const std::vector<std::string> served = ServedMessageIDs(group);
  ASSERT_EQ(served.size(), static_cast<size_t>(kEarlyArticles));
  const std::string script = FetchScript();
  int kills = 0;
  int deep = 0;  // rounds whose kill left the newest record beyond the search
  int round = 0;
  for (; round < kEarlyKillRounds || (deep == 0 && round < kMostEarlyKillRounds); ++round) {
    std::mt19937 random(BaseSeed() + 2000 + round);
    ScratchDirectory home;
    std::map<std::string, std::string> unchanged = Prepare(home, group);
    const Moment moment{MomentKind::kAppend,
                        std::uniform_int_distribution<int64_t>(2, kEarlyGrowths)(random)};
    std::string story = "seed " + std::to_string(BaseSeed() + 2000 + round) + ": killed " +
                        Describe(moment) + " of the first fetch";
    Watched killed = RunOnce(script, home, moment);
    // On a busy host the fetch may end before the watch sees that many growths: the round is
    // then a whole first fetch, checked all the same.
    kills += killed.killed;
    if (!killed.killed) story += " (the fetch ended first)";
    DirectoryReport report = CheckDataDirectory(home.Sub("orvik"), unchanged, true);
    EXPECT_TRUE(report.problems.empty()) << story << "\n" << Joined(report.problems);
    story += " (" + std::to_string(report.messageIDs.size()) + " records)";
    deep += report.messageIDs.size() + kBeyondTheSearch < served.size();
    story += ", then a whole run";
    Watched whole = RunOnce(script, home, std::nullopt);
    EXPECT_FALSE(whole.timedOut) << story;
    EXPECT_EQ(whole.exitStatus, 0) << story;
    report = CheckDataDirectory(home.Sub("orvik"), unchanged, false);
    EXPECT_TRUE(report.problems.empty()) << story << ":\n" << Joined(report.problems);
    EXPECT_TRUE(report.messageIDs == served)
        << story << ": " << Difference(report.messageIDs, served);
  }
  // The moments lie early in a first fetch: most of them must come, and the state this test is
  // about must have come about.
  EXPECT_GE(kills, round / 2) << "of " << round << " planned kills";
  EXPECT_GE(deep, 1) << "no kill left the newest record beyond the search";
  std::printf("[ crash    ] %d of %d early kills left the newest record beyond the search\n", deep,
              round);
}

TEST_F(CrashSafety, KilledDuringGroupListFetchKeepsWholeLists) {
  const std::vector<std::string> before = InnGroupNames();
  ASSERT_FALSE(before.empty());
  // Every group the server listed before is in the list; nothing it does not list now is.
  auto everyGroupListed = [&](const DirectoryReport& report, const std::string& story) {
    const std::vector<std::string> after = InnGroupNames();
    std::set<std::string> listed(report.listedGroups.begin(), report.listedGroups.end());
    std::set<std::string> served(after.begin(), after.end());
    // Other tests make and remove groups of their own (named by NewInnGroupName, and INN's self
    // test's) while this one runs: a group of theirs may come or go between the lists.
    auto madeByATest = [](const std::string& name) {
      return name.rfind("local.orvik.selftest.", 0) == 0 ||
             (name.rfind("orvik.", 0) == 0 && name.find(".r1") != std::string::npos);
    };
    for (const std::string& name : before) {
      if (madeByATest(name) && !served.count(name)) continue;
      EXPECT_TRUE(listed.count(name)) << story << ": " << name << " not listed";
    }
    for (const std::string& name : listed) {
      if (madeByATest(name)) continue;
      EXPECT_TRUE(served.count(name)) << story << ": " << name << " listed, not on the server";
    }
  };
  const std::string script = StartupScript();
  Calibration calibration = Calibrate(script, "", everyGroupListed);
  ASSERT_FALSE(HasFailure());
  RoundsSeen seen =
      RunRounds(script, "", BaseSeed() + 1000, kListRounds, calibration, everyGroupListed);
  std::printf("[ crash    ] %d kills in group list fetches, %d left a temporary file\n", seen.kills,
              seen.temporaries);
}

// ---- A post killed between the server's answer and the filing --------------------------

constexpr int kPostRounds = 6;

// Posts one article with `subject` to the subscribed group, then quits.
std::string PostScript(const std::string& subject) {
  const std::string wait = std::to_string(ScaledSeconds(60));
  return "start\nwait " + wait + "\nselect Orvik \"Subscribed Groups\" 0\nwait " + wait +
         "\nclick Orvik NArt_butn\ntype Orvk-Poster Subject \"" + subject +
         "\"\ntype Orvk-Poster Body \"Posted once.\"\nclick Orvk-Poster FButton\nwait " + wait +
         "\nquit\n";
}

// A start-up that resends whatever is left unsent, should it be offered.
std::string RecoveryScript() {
  return "alert \"Yes, Resend.\"\nstart\nwait " + std::to_string(ScaledSeconds(60)) + "\nquit\n";
}

// The Message-IDs of the articles of `group` whose Subject is `subject`, as INN serves them.
std::vector<std::string> ServedWithSubject(const std::string& group, const std::string& subject) {
  std::vector<std::string> ids;
  for (const std::string& line : InnOverview(group)) {
    std::vector<std::string> fields = OverviewFields(line);
    if (fields.size() > 4 && fields[1] == subject) ids.push_back(fields[4]);
  }
  return ids;
}

std::string MessageIDLine(const std::string& article) {
  const size_t at = article.find("\r\nMessage-ID: ");
  if (at == std::string::npos) return "";
  const size_t from = at + 14;
  return article.substr(from, article.find("\r\n", from) - from);
}

// The server took the article (240) and the program was killed before it moved NewArticle
// into sent/: the next start resent it under a new Message-ID and the server kept both. A
// round kills the program at the server's answer, held back by a relay; in every other round
// the start-up that follows is killed too, at a drawn moment; then a whole start-up. The
// article is then on the server once, filed in sent/ once, and NewArticle is gone.
TEST_F(CrashSafety, KilledBetweenThePostsAnswerAndItsFilingPostsOnce) {
  const std::string group = NewInnGroupName("crash.post");
  const std::string make = "timeout 60 " ORVIK_SOURCE_DIR "/tests/support/inn/inn-make-group.sh " +
                           group + " y >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  int recoveryKills = 0;
  for (int round = 0; round < kPostRounds; ++round) {
    std::mt19937 random(BaseSeed() + 2000 + round);
    const std::string subject = "Posted once " + std::to_string(round) + " " +
                                group.substr(group.rfind('.') + 1);
    ScratchDirectory home;
    Prepare(home, group);
    std::string story = "round " + std::to_string(round) + ":";
    {
      AnswerHoldingRelay relay(119);
      ASSERT_TRUE(relay.Listening());
      SettingsRecord settings = ParseSettingsFile(settingsText_);
      settings.NewsServer = relay.Address();
      settings.FromLine = "Crash Poster <crash@example.org>";
      home.Write("orvik/" + std::string(kSettingsFileName), FormatSettingsFile(settings));
      OrvikChild child(PostScript(subject), home.Path());
      ASSERT_TRUE(child.Started());
      std::string answer;
      ASSERT_TRUE(relay.WaitHeld(std::chrono::seconds(60), &answer)) << story;
      child.Kill();
      ASSERT_EQ(answer.substr(0, 4), "240 ") << story;
      story += " killed at the server's " + answer + ";";
    }
    const std::string left = ReadAll(home.Sub("orvik/NewArticle"));
    ASSERT_FALSE(left.empty()) << story << " no NewArticle left";
    const std::vector<std::string> taken = ServedWithSubject(group, subject);
    ASSERT_EQ(taken.size(), 1u) << story;
    EXPECT_EQ(taken[0], MessageIDLine(left)) << story;

    home.Write("orvik/" + std::string(kSettingsFileName),
               [&] {
                 SettingsRecord settings = ParseSettingsFile(settingsText_);
                 settings.FromLine = "Crash Poster <crash@example.org>";
                 return FormatSettingsFile(settings);
               }());
    if (round % 2 == 1) {
      // Within the changes a whole start-up makes (13 to 18): the group lists, the filing.
      const Moment moment{MomentKind::kDirectoryChange,
                          std::uniform_int_distribution<int64_t>(1, 12)(random)};
      Watched run = RunOnce(RecoveryScript(), home, moment);
      recoveryKills += run.killed;
      story += run.killed ? " the start-up killed " + Describe(moment) + ";" : " a start-up;";
    }
    Watched run = RunOnce(RecoveryScript(), home, std::nullopt);
    EXPECT_FALSE(run.timedOut) << story;
    EXPECT_EQ(run.exitStatus, 0) << story;
    story += " then a whole start-up";

    const std::vector<std::string> served = ServedWithSubject(group, subject);
    EXPECT_EQ(served, taken) << story << ": the article is on the server " << served.size()
                             << " times";
    EXPECT_EQ(access(home.Sub("orvik/NewArticle").c_str(), F_OK), -1) << story;
    EXPECT_EQ(ReadAll(home.Sub("orvik/sent/qxSent-0")), left) << story;
    EXPECT_EQ(access(home.Sub("orvik/sent/qxSent-1").c_str(), F_OK), -1) << story;
  }
  std::printf("[ crash    ] %d posts killed at the server's answer, %d start-ups after them killed\n",
              kPostRounds, recoveryKills);
}

}  // namespace
