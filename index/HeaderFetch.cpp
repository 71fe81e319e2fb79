// Bringing a group file up to date: the new-group question, marking the old records read,
// finding where to continue (GROUP, then STAT over the newest Message-IDs), fetching the header
// summaries by XOVER batches or one HEAD per article, the filter and kill rules, and appending
// the records.
//
// XOVER batches are pipelined: several commands are sent before their answers are read, so a
// distant server is never idle waiting for the next command. The batches are exactly the ones
// that sending them one at a time would give; when a batch fails, the answers to the commands
// sent after it are read and thrown away, and the fetch goes on from the failed batch's first
// number + 1 with a window of one command, which grows again as batches succeed.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "groups/Subscriptions.h"
#include "index/ArticleRules.h"
#include "index/FetchProgress.h"
#include "index/GroupFile.h"
#include "index/Miniheader.h"
#include "index/OverviewAnswer.h"
#include "index/OverviewLine.h"
#include "index/RecordLimits.h"
#include "index/XoverBatches.h"
#include "nntp/LineReader.h"
#include "nntp/StatusLine.h"
#include "platform/interface/Alert.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Directory.h"

namespace {

constexpr size_t kRecentIDCount = 10;
// The kill and filter files are read whole; a bound keeps a runaway file from taking the memory.
constexpr size_t kMaxRuleFileBytes = size_t{64} << 20;
// Largest group file read to mark its records read.
constexpr size_t kMaxGroupFileBytes = size_t{2} << 30;
// XOVER commands in flight at most, and at the start.
constexpr size_t kMaxWindow = 256;
constexpr size_t kStartWindow = 64;
// Records are written to the file in pieces of about this size.
constexpr size_t kFlushBytes = 256 * 1024;

// The n'th (0-based) blank-separated word of a status line, as a number.
unsigned long WordNumber(const char* line, int n) {
  std::string_view rest(line);
  for (int i = 0; i < n; ++i) {
    size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) return 0;
    rest = rest.substr(blank + 1);
  }
  return OverviewNumber(rest);
}

unsigned long SaturatingAdd(unsigned long a, unsigned long b) {
  return a > ~0UL - b ? ~0UL : a + b;
}

// The records appended by one fetch, written at the end of the group file in pieces. A write
// that fails is undone to the last whole piece, so the file never ends in half a record.
class RecordAppender {
 public:
  explicit RecordAppender(const std::string& path)
      : fd_(open(path.c_str(), O_WRONLY | O_CLOEXEC)) {
    if (fd_ >= 0) size_ = lseek(fd_, 0, SEEK_END);
    if (size_ < 0) Close();
  }
  ~RecordAppender() { Close(); }
  bool Ok() const { return fd_ >= 0 && !failed_; }

  void Add(const Miniheader& record, bool read) {
    AppendRecord(&pending_, record, read);
    if (pending_.size() >= kFlushBytes) Flush();
  }
  bool Flush() {
    if (pending_.empty() || failed_ || fd_ < 0) return Ok();
    size_t done = 0;
    while (done < pending_.size()) {
      ssize_t wrote = pwrite(fd_, pending_.data() + done, pending_.size() - done, size_ + done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        failed_ = true;
        if (ftruncate(fd_, size_) != 0) {
          // Nothing more can be done about a file that can neither grow nor shrink.
        }
        break;
      }
      done += static_cast<size_t>(wrote);
    }
    if (!failed_) size_ += static_cast<off_t>(done);
    pending_.clear();
    return Ok();
  }
  // Writes the 13 stamp characters over the start of the file (its byte 13 stays LF).
  void WriteStamp(const std::string& stamp) {
    if (fd_ >= 0 && stamp.size() == kStampLineBytes - 1) {
      if (pwrite(fd_, stamp.data(), stamp.size(), 0) != static_cast<ssize_t>(stamp.size())) {
        failed_ = true;
      }
    }
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  off_t size_ = -1;
  bool failed_ = false;
  std::string pending_;
};

// A rule file read whole, or nothing when it is absent or cannot be read.
std::optional<std::string> ReadRuleFile(const BDirectory& data, const std::string& dir,
                                        const char* name) {
  if (!data.Contains(name)) return std::nullopt;
  std::string text;
  if (!ReadFileLimited(dir + "/" + name, kMaxRuleFileBytes, &text)) return std::nullopt;
  return text;
}

struct Batch {
  unsigned long first;
  unsigned long last;
};

}  // namespace

unsigned long OrvikWin::FindArticleNumber(const std::string& messageID, unsigned long low,
                                          unsigned long high) {
  std::lock_guard<std::recursive_mutex> exchange(ConnectionLock);
  if (low == 0) low = 1;
  OverviewAnswer answer;
  Miniheader record;
  char email[kEmailCapacity];
  // Newest first, one XOVER batch at a time: the records continue near the group's end.
  while (high >= low && Socket != -1) {
    unsigned long from = high - low >= 100 ? high - 100 : low;
    char line[64];
    std::snprintf(line, sizeof line, "XOVER %lu-%lu\r\n", from, high);
    if (!LineReader::SendAll(Socket, line)) {
      DropConnection();
      return 0;
    }
    int result = INNHeader2mini(&record, email, &answer);
    if (result == kOverviewBroken) {
      DropConnection();
      return 0;
    }
    if (result == kOverviewParsed) {
      for (unsigned long n = high;; --n) {
        if (std::optional<std::string_view> found = answer.LineOf(n)) {
          if (OverviewMessageID(*found) == messageID) return n;
        }
        if (n == from) break;
      }
    }
    if (from == low) break;
    high = from - 1;
  }
  return 0;
}

bool OrvikWin::GetGroup(const char* group) {
  if (Socket == -1) return false;
  std::vector<std::string> recentIDs(kRecentIDCount);

  // The file name comes from the Subscribed file: only a plain name in the data directory.
  // The window's thread changes the current group when the user selects one: read it under
  // the window's lock (taken before the connection's, never after it).
  std::string fileName;
  if (Lock()) {
    fileName.assign(CurrentGroupFile, strnlen(CurrentGroupFile, sizeof CurrentGroupFile));
    Unlock();
  }
  if (!IsSafeGroupFileName(fileName)) return false;
  const std::string dir = DataDirectory();
  const std::string path = DataPath(fileName.c_str());
  const SettingsRecord settings = CurrentSettings();
  BDirectory data(dir.c_str());

  bool newGroup = false;
  bool last500 = false;
  if (!data.Contains(fileName.c_str())) {
    if (settings.NewGroupFetch == 1 && !Fetch500Once) {
      BAlert* question = new BAlert("Warning", "Get ALL articles or just the last 500?",
                                    "Get All.", "Get 500");
      last500 = question->Go() == 1;
    } else {
      last500 = settings.NewGroupFetch == 2;
    }
    if (Fetch500Once) last500 = true;
    std::string err;
    WriteFileAtomically(path, kPlaceholderStampLine, 0644, &err);
    newGroup = true;
    Fetch500Once = false;
    if (!data.Contains(fileName.c_str())) return false;
  }

  std::string file;
  if (!ReadFileLimited(path, kMaxGroupFileBytes, &file) || !HasStampLine(file)) return false;
  std::string stamp = file.substr(0, kStampLineBytes - 1);
  const size_t size = file.size();
  const std::string now = GetTimeDate(false);

  // Only the articles this fetch adds stay unread.
  if (size > kNewGroupFileBytes && MarkAllRead(&file) > 0) {
    std::string err;
    if (!WriteFileAtomically(path, file, 0644, &err)) {
      StatusPanel->NSStat(2, "Cannot Mark-As-Read!");
    }
  }
  if (size < kNewGroupFileBytes) {
    newGroup = true;
  } else {
    std::vector<std::string> newest = NewestMessageIDs(file, kRecentIDCount);
    std::copy(newest.begin(), newest.end(), recentIDs.begin());
  }
  file.clear();
  file.shrink_to_fit();

  RecordAppender records(path);
  if (!records.Ok()) return false;

  // The exchange holds the connection from here to the end, so that no window's command can
  // fall between pipelined commands and their answers.
  std::lock_guard<std::recursive_mutex> exchange(ConnectionLock);
  char command[16 + sizeof CurrentGroup];
  std::snprintf(command, sizeof command, "GROUP %s", group);
  if (!NCommand(command) || LastResponse != 211) return false;

  unsigned long first = 0;
  const unsigned long groupFirst = WordNumber(ResponseLine, 2);
  unsigned long last = WordNumber(ResponseLine, 3);
  if (newGroup) {
    stamp = now;
    first = WordNumber(ResponseLine, 2);
    if (last500 && last > first && last - first > 500) first = last - 499;
    if (last == 0 || last < first) last = first;
    StatusPanel->NSStat(2, "Newgroup, May take awhile");
  } else {
    // The newest record that the server still has tells where to go on; an empty slot (a file
    // of fewer than ten records) counts as gone without asking the server.
    size_t slot = 0;
    bool found = false;
    int statCode = 0;
    unsigned long number = 0;
    for (; slot < kRecentIDCount; ++slot) {
      if (recentIDs[slot].empty()) continue;
      std::snprintf(command, sizeof command, "STAT %s", recentIDs[slot].c_str());
      if (!NCommand(command)) return false;
      statCode = LastResponse;
      if (statCode == 430) continue;
      number = WordNumber(ResponseLine, 1);
      // Servers of today answer a STAT by Message-ID with the article number 0: the number
      // is then looked up in the group's overview, and an article that is not found there is
      // gone from the group as far as the fetch is concerned.
      if (statCode == 223 && number == 0) {
        number = FindArticleNumber(recentIDs[slot], groupFirst, last);
        if (Socket == -1) return false;
        if (number == 0) continue;
      }
      found = true;
      break;
    }
    unsigned long offset = slot + 1;
    if (!found) {
      if (!NCommand("STAT")) return false;
      statCode = LastResponse;
      number = WordNumber(ResponseLine, 1);
      offset = 0;
    }
    if (statCode != 223) return false;
    first = SaturatingAdd(number, offset);
  }

  StatusPanel->NSStat(2, UseXover ? "Fetching Headers - [XOVER]" : "Fetching Headers - [HEAD]");
  EchoCommands = false;
  const std::optional<std::string> killText = ReadRuleFile(data, dir, "Killfile");
  const std::optional<std::string> filterText = ReadRuleFile(data, dir, "Filterfile");

  Miniheader record;
  char email[kEmailCapacity];
  auto deal = [&]() {
    ArticleVerdict verdict = JudgeArticle(record.subject, email, killText, filterText);
    if (verdict != ArticleVerdict::kDrop) records.Add(record, verdict == ArticleVerdict::kRead);
  };
  bool broken = false;  // the connection failed; the fetch ends where it is

  if (UseXover) {
    XoverPlan plan = PlanXover(first, last);
    StatusPanel->NSPer(0);
    FetchProgress progress(first, last);
    auto progressFor = [&](unsigned long number) {
      if (int step = progress.Advance(number)) StatusPanel->NSPer(step);
    };
    // Commands go out as soon as they are written; the answers are what is waited for.
    int noDelay = 1;
    setsockopt(Socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);

    OverviewAnswer answer;
    std::deque<Batch> inFlight;
    unsigned long next = first;  // first number of the next batch to send
    bool more = first <= last;   // whether there is a next batch
    size_t window = kStartWindow;
    while (!broken && (more || !inFlight.empty())) {
      if (more && inFlight.size() <= window / 2) {
        std::string commands;
        while (more && inFlight.size() < window) {
          Batch batch{next, SaturatingAdd(next, static_cast<unsigned long>(plan.batch + plan.extra))};
          plan.extra = 0;
          char line[64];
          std::snprintf(line, sizeof line, "XOVER %lu-%lu\r\n", batch.first, batch.last);
          commands += line;
          inFlight.push_back(batch);
          more = batch.last < last;
          next = batch.last + (more ? 1 : 0);
        }
        if (!LineReader::SendAll(Socket, commands)) {
          broken = true;
          break;
        }
      }
      Batch batch = inFlight.front();
      inFlight.pop_front();
      int result = INNHeader2mini(&record, email, &answer);
      if (result == kOverviewBroken) {
        broken = true;
        break;
      }
      if (result == kOverviewFailed) {
        // The commands sent after this one asked for the wrong ranges: their answers go unused.
        while (!inFlight.empty() && !broken) {
          inFlight.pop_front();
          Miniheader unused;
          char unusedEmail[kEmailCapacity];
          broken = INNHeader2mini(&unused, unusedEmail, &answer) == kOverviewBroken;
        }
        next = batch.first + 1;
        more = batch.first < last;
        window = 1;
        continue;
      }
      window = std::min(window * 2, kMaxWindow);
      if (result == kOverviewEmpty) continue;
      const unsigned long firstFound = OverviewNumber(answer.FirstLine());
      deal();
      progressFor(firstFound);
      for (unsigned long n = std::max(SaturatingAdd(firstFound, 1), batch.first); n <= batch.last;
           ++n) {
        if (!INNHeader2miniPart2(&record, email, answer, n)) deal();
        progressFor(n);
        if (n == ~0UL) break;
      }
      if (!records.Flush()) broken = true;
    }
    if (!broken) StatusPanel->NSPer(22);
  } else {
    for (unsigned long n = first; n <= last && !broken; ++n) {
      if (!Header2mini(&record, static_cast<long>(n), email)) deal();
      // A connection that could not be made again gives no more headers.
      if (Socket == -1) broken = true;
      if (n == ~0UL) break;
    }
    if (!broken) StatusPanel->NSStat(2, "Header fetch completed");
  }

  if (broken && Socket != -1) {
    StatusPanel->NSStat(1, "Lost Connection!");
    DropConnection();
  }
  records.Flush();
  EchoCommands = true;
  if (newGroup) records.WriteStamp(stamp);
  return true;
}
