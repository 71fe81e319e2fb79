// How the fetch works: GROUP gives the group's range, then "STAT n" of the newest article the
// last fetch appended, or else STAT over the newest Message-IDs of the file, tells where to
// continue; the new articles' summaries come by XOVER batches (or one HEAD per article), pass the
// filter and kill rules and are appended as records.
//
// Where neither tells for sure where the file's records end (the newest records are gone from
// the server, or too far below the group's end for the search to find them), the fetch goes on
// from an older record or from the group's first article, over articles the file may hold
// already: the Message-IDs of its records are read first, and an article whose Message-ID the
// file holds is not appended again.
//
// GROUP and "STAT n" go out together before the old records are marked read, and the first XOVER
// commands after n before the STAT is answered: a distant server answers while the file is being
// prepared, and an update with nothing new takes one round trip. What comes back for a check
// that fails is read and thrown away.
//
// XOVER batches are pipelined: several commands are sent before their answers are read, so a
// distant server is never idle waiting for the next command. The batches are exactly the ones
// that sending them one at a time would give; when a batch fails, the answers to the commands
// sent after it are read and thrown away, and the fetch goes on from the failed batch's first
// number + 1 with a window of one command, which grows again as batches succeed.
//
// Run goes through these in three phases that share one Fetch: select the group and check the
// file, find where to start, fetch the range.
#include "index/HeaderFetch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "index/ArticleRules.h"
#include "index/FetchProgress.h"
#include "index/GroupFile.h"
#include "index/GroupFileStore.h"
#include "index/HeldMessageIDs.h"
#include "index/Miniheader.h"
#include "index/OverviewAnswer.h"
#include "index/OverviewLine.h"
#include "index/ServerRecords.h"
#include "index/XoverBatches.h"
#include "kill/KillFile.h"

namespace {

constexpr size_t kRecentIDCount = 10;
// The kill and filter files are read whole; a bound keeps a runaway file from taking the memory.
constexpr size_t kMaxRuleFileBytes = size_t{64} << 20;
// XOVER commands in flight at most, and at the start.
constexpr size_t kMaxWindow = 1024;
constexpr size_t kStartWindow = 256;
// XOVER commands in flight at most while the newest indexed article is searched for.
constexpr size_t kMaxSearchWindow = 8;

// The n'th (0-based) blank-separated word of a status line; empty when it has none.
std::string_view StatusWord(std::string_view line, int n) {
  for (int i = 0; i < n; ++i) {
    size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return {};
    line.remove_prefix(blank + 1);
  }
  return line.substr(0, line.find_first_of(" \r"));
}

// The same word as a number (0 when it has no digits).
unsigned long WordNumber(const char* line, int n) { return OverviewNumber(StatusWord(line, n)); }

unsigned long SaturatingAdd(unsigned long a, unsigned long b) {
  return a > ~0UL - b ? ~0UL : a + b;
}

struct Batch {
  unsigned long first;
  unsigned long last;
};

// The XOVER commands of a fetch: those sent and not yet answered, and the next to send.
class XoverQueue {
 public:
  XoverQueue(unsigned long first, unsigned long last)
      : plan_(PlanXover(first, last)), next_(first), last_(last), more_(first <= last) {}

  bool Done() const { return !more_ && inFlight_.empty(); }
  bool HasInFlight() const { return !inFlight_.empty(); }
  // The commands that fill the window again once half of it has been answered; empty when
  // there is nothing to send yet.
  std::string Refill() {
    std::string commands;
    if (!more_ || inFlight_.size() > window_ / 2) return commands;
    while (more_ && inFlight_.size() < window_) {
      Batch batch{next_,
                  SaturatingAdd(next_, static_cast<unsigned long>(plan_.batch + plan_.extra))};
      plan_.extra = 0;
      char line[64];
      std::snprintf(line, sizeof line, "XOVER %lu-%lu\r\n", batch.first, batch.last);
      commands += line;
      inFlight_.push_back(batch);
      more_ = batch.last < last_;
      next_ = batch.last + (more_ ? 1 : 0);
    }
    return commands;
  }
  // The oldest command in flight, whose answer comes next.
  Batch TakeAnswered() {
    Batch batch = inFlight_.front();
    inFlight_.pop_front();
    return batch;
  }
  // A batch succeeded: the window grows.
  void Succeeded() { window_ = std::min(window_ * 2, kMaxWindow); }
  // The batch failed and the commands sent after it have been answered: the fetch goes on from
  // its first number + 1, one command at a time.
  void FailedAt(const Batch& batch) {
    next_ = batch.first + 1;
    more_ = batch.first < last_;
    window_ = 1;
  }

 private:
  XoverPlan plan_;
  std::deque<Batch> inFlight_;
  unsigned long next_;  // first number of the next batch to send
  unsigned long last_;
  bool more_;  // whether there is a next batch
  size_t window_ = kStartWindow;
};

// Reads and throws away the answers to the XOVER commands in flight; false when the connection
// broke meanwhile.
bool DiscardAnswers(NewsConnection::Exchange& exchange, XoverQueue* queue) {
  OverviewAnswer answer;
  Miniheader unused;
  char unusedEmail[kEmailCapacity];
  while (queue->HasInFlight()) {
    queue->TakeAnswered();
    if (ReadOverviewAnswer(exchange, &unused, unusedEmail, &answer) == OverviewResult::kBroken) {
      return false;
    }
  }
  return true;
}

}  // namespace

HeaderFetch::HeaderFetch(NewsSession& session, GroupFileStore& store, FetchReport& report)
    : session_(session),
      store_(store),
      report_(report),
      searchBatchesLeft_(kMaxSearchBatches),
      searchDeadline_(std::chrono::steady_clock::now() + kSearchTimeLimit) {}

unsigned long HeaderFetch::FindArticleNumber(const std::string& messageID, unsigned long low,
                                             unsigned long high) {
  NewsConnection& connection = session_.Connection();
  NewsConnection::Exchange exchange(connection);
  if (low == 0) low = 1;
  OverviewAnswer answer;
  Miniheader record;
  char email[kEmailCapacity];
  // Newest first, since the records continue near the group's end: windows of batches sent
  // without waiting, each window twice the last (up to kMaxSearchWindow), so that a distant
  // server answers many batches per round trip; every answer sent for is read.
  size_t window = 1;
  while (high >= low && connection.Connected() && searchBatchesLeft_ > 0 &&
         std::chrono::steady_clock::now() < searchDeadline_) {
    std::vector<Batch> sent;
    std::string commands;
    for (unsigned long top = high; sent.size() < window && searchBatchesLeft_ > 0;) {
      --searchBatchesLeft_;
      const unsigned long from = top - low >= 100 ? top - 100 : low;
      char line[64];
      std::snprintf(line, sizeof line, "XOVER %lu-%lu\r\n", from, top);
      commands += line;
      sent.push_back({from, top});
      if (from == low) break;
      top = from - 1;
    }
    if (!exchange.Send(commands)) {
      connection.Close();
      return 0;
    }
    unsigned long found = 0;
    for (const Batch& batch : sent) {
      OverviewResult result = ReadOverviewAnswer(exchange, &record, email, &answer);
      if (result == OverviewResult::kBroken) {
        connection.Close();
        return 0;
      }
      if (found != 0 || result != OverviewResult::kParsed) continue;
      for (unsigned long n = batch.last;; --n) {
        if (std::optional<std::string_view> line = answer.LineOf(n)) {
          if (OverviewMessageID(*line) == messageID) {
            found = n;
            break;
          }
        }
        if (n == batch.first) break;
      }
    }
    if (found != 0) return found;
    if (sent.back().first == low) break;
    high = sent.back().first - 1;
    window = std::min(window * 2, kMaxSearchWindow);
  }
  return 0;
}

// What the phases of one fetch share, in the order they fill it.
struct HeaderFetch::Fetch {
  Fetch(NewsConnection& connection, const std::string& group, const std::string& fileName,
        const FetchOptions& options)
      : group(group), fileName(fileName), options(options), connection(connection) {}

  const std::string& group;
  const std::string& fileName;
  const FetchOptions& options;
  NewsConnection& connection;

  // The group file.
  bool newGroup = false;  // made now, or holding no record
  bool last500 = false;   // only the last 500 articles of a new group are fetched
  // The newest article the last fetch appended, when the file is as that fetch left it.
  std::optional<GroupFileStore::Newest> known;
  GroupFileStore::Prepared file;

  // Holds the connection from GROUP to the end, so that no window's command can fall between
  // pipelined commands and their answers.
  std::optional<NewsConnection::Exchange> exchange;
  const char* statusLine = nullptr;
  // GROUP and the check of the remembered newest article; how many went out early unanswered.
  char command[16 + 256] = "";
  char check[32] = "";
  int unanswered = 0;
  std::optional<GroupFileStore::Appender> records;

  // The range still to fetch, and how its start was found.
  unsigned long groupFirst = 0;
  unsigned long first = 0;
  unsigned long last = 0;
  bool continued = false;  // from the remembered newest article
  // The fetch goes on right after the file's newest record: after the remembered newest
  // article, or after the newest record found on the server by its number.
  bool sureStart = true;
  // The XOVER commands; some may have been sent with the check of the remembered article.
  std::optional<XoverQueue> queue;
  // When the start is not sure: the Message-IDs of the file's records, where its last record
  // begins, and its newest record's Message-ID.
  std::optional<HeldMessageIDs> held;
  uint64_t fileLastRecordAt = 0;
  std::string fileNewestID;

  // What the fetch appends.
  std::optional<std::string> killText;
  std::optional<std::string> filterText;
  Miniheader record;  // the record just read
  char email[kEmailCapacity];
  // The newest article appended, remembered for the next fetch.
  GroupFileStore::Newest newest;
  bool unshown = false;  // records appended since the report last heard of any
};

FetchResult HeaderFetch::Run(const std::string& group, const std::string& fileName,
                             const FetchOptions& options) {
  NewsConnection& connection = session_.Connection();
  if (!connection.Connected()) return FetchResult::kNotConnected;
  Fetch fetch(connection, group, fileName, options);
  // Select the group and check the file.
  if (std::optional<FetchResult> end = CheckGroupFile(fetch)) return *end;
  SendGroupEarly(fetch);
  if (std::optional<FetchResult> end = PrepareGroupFile(fetch)) return *end;
  if (std::optional<FetchResult> end = ReadGroupRange(fetch)) return *end;
  // Find where to start.
  if (std::optional<FetchResult> end = FindStart(fetch)) return *end;
  // Fetch the range.
  return FetchRange(fetch);
}

std::optional<FetchResult> HeaderFetch::CheckGroupFile(Fetch& fetch) {
  const FetchOptions& options = fetch.options;
  if (!GroupFileStore::IsGroupFileName(fetch.fileName)) return FetchResult::kNoGroupFile;
  if (!store_.IsRegularOrMissing(fetch.fileName)) {
    report_.Info(GroupFileStore::NotAFileText(fetch.fileName).c_str());
    return FetchResult::kNoGroupFile;
  }
  if (!store_.Exists(fetch.fileName)) {
    if (options.newGroupFetch == 1 && !options.fetch500Once) {
      fetch.last500 = report_.AskForLast500();
    } else {
      fetch.last500 = options.newGroupFetch == 2;
    }
    if (options.fetch500Once) fetch.last500 = true;
    std::string err;
    if (!store_.Create(fetch.fileName, &err)) {
      report_.Info(("Group file not made: " + err).c_str());
      return FetchResult::kNoGroupFile;
    }
    fetch.newGroup = true;
  }
  // Only the articles this fetch adds stay unread. When the newest article of the last fetch is
  // remembered and the file is as that fetch left it, only the records it added are looked at.
  GroupFileStore::Newest known;
  if (!fetch.newGroup && store_.ReadNewest(fetch.fileName, &known)) fetch.known = known;
  return std::nullopt;
}

void HeaderFetch::SendGroupEarly(Fetch& fetch) {
  fetch.exchange.emplace(fetch.connection);
  fetch.statusLine = fetch.connection.StatusLine();
  std::snprintf(fetch.command, sizeof fetch.command, "GROUP %.255s", fetch.group.c_str());
  if (fetch.known) {
    std::snprintf(fetch.check, sizeof fetch.check, "STAT %llu",
                  static_cast<unsigned long long>(fetch.known->number));
  }
  fetch.exchange->SendAtOnce();
  std::string early = CommandLine(fetch.command);
  if (fetch.known) early += CommandLine(fetch.check);
  // A damaged file is reported without a word to the server.
  if (store_.HasStamp(fetch.fileName) && fetch.exchange->Send(early)) {
    fetch.unanswered = fetch.known ? 2 : 1;
  }
}

bool HeaderFetch::ReadEarlyAnswer(Fetch& fetch, const char* sent) {
  --fetch.unanswered;
  if (fetch.exchange->ReadStatusLine() > 2) {
    session_.Answered(sent, static_cast<int>(WordNumber(fetch.statusLine, 0)));
    return true;
  }
  fetch.connection.Close();
  fetch.unanswered = 0;
  return false;
}

bool HeaderFetch::ReadCheckAnswer(Fetch& fetch) {
  return fetch.unanswered == 0 || ReadEarlyAnswer(fetch, fetch.check);
}

void HeaderFetch::ReadEarlyAnswers(Fetch& fetch) {
  if (fetch.unanswered > 0 && ReadEarlyAnswer(fetch, fetch.command)) ReadCheckAnswer(fetch);
}

std::optional<FetchResult> HeaderFetch::PrepareGroupFile(Fetch& fetch) {
  if (!store_.PrepareForAppend(fetch.fileName, kRecentIDCount, &fetch.file,
                               fetch.known ? &*fetch.known : nullptr)) {
    ReadEarlyAnswers(fetch);
    return FetchResult::kNoGroupFile;
  }
  if (fetch.file.markFailed) report_.Info("Cannot Mark-As-Read!");
  if (fetch.file.size < kNewGroupFileBytes) fetch.newGroup = true;
  fetch.records.emplace(store_, fetch.fileName, fetch.file.size);
  if (!fetch.records->Ok()) {
    ReadEarlyAnswers(fetch);
    return FetchResult::kNoGroupFile;
  }
  return std::nullopt;
}

std::optional<FetchResult> HeaderFetch::ReadGroupRange(Fetch& fetch) {
  // A GROUP that could not go out early, or got no answer, is sent again by the session's rules
  // (which make the connection again when it was lost).
  bool selected;
  if (fetch.unanswered > 0 && ReadEarlyAnswer(fetch, fetch.command)) {
    selected = WordNumber(fetch.statusLine, 0) == 211;
  } else {
    selected = session_.Command(fetch.command) && session_.LastStatus() == 211;
  }
  if (!selected) {
    ReadCheckAnswer(fetch);
    return FetchResult::kRefused;
  }
  fetch.groupFirst = WordNumber(fetch.statusLine, 2);
  fetch.last = WordNumber(fetch.statusLine, 3);
  // Numbers no server can mean would plan batches and loops without end.
  if (fetch.groupFirst > kMaxArticleNumber || fetch.last > kMaxArticleNumber ||
      (fetch.last != 0 && fetch.groupFirst > fetch.last + 1)) {
    ReadCheckAnswer(fetch);
    return FetchResult::kRefused;
  }
  return std::nullopt;
}

std::optional<FetchResult> HeaderFetch::FindStart(Fetch& fetch) {
  if (fetch.newGroup) {
    StartNewGroup(fetch);
  } else if (fetch.known && fetch.file.fromNewest) {
    if (std::optional<FetchResult> end = CheckRememberedNewest(fetch)) return end;
  }
  if (!ReadCheckAnswer(fetch)) {
    report_.ConnectionLost();
    return FetchResult::kConnectionLost;
  }
  if (!fetch.newGroup && !fetch.continued) {
    if (std::optional<FetchResult> end = SearchNewestRecord(fetch)) return end;
  }
  if (!fetch.sureStart) return ReadHeldMessageIDs(fetch);
  return std::nullopt;
}

void HeaderFetch::StartNewGroup(Fetch& fetch) {
  fetch.first = fetch.groupFirst;
  if (fetch.last500 && fetch.last > fetch.first && fetch.last - fetch.first > 500) {
    fetch.first = fetch.last - 499;
  }
  if (fetch.last == 0 || fetch.last < fetch.first) fetch.last = fetch.first;
  report_.Info("Newgroup, May take awhile");
}

std::optional<FetchResult> HeaderFetch::CheckRememberedNewest(Fetch& fetch) {
  // The first XOVER commands after the remembered article go out before the check's answer is
  // read, and after the check itself when it did not go out with GROUP (which the session then
  // sent again).
  fetch.first = SaturatingAdd(fetch.known->number, 1);
  const bool checkSent = fetch.unanswered > 0;
  std::string commands = checkSent ? std::string() : CommandLine(fetch.check);
  if (fetch.options.useXover) {
    fetch.queue.emplace(fetch.first, fetch.last);
    commands += fetch.queue->Refill();
  }
  bool broken = false;
  if (!commands.empty()) {
    if (!fetch.exchange->Send(commands)) {
      broken = true;
    } else if (!checkSent) {
      fetch.unanswered = 1;
    }
  }
  if (!broken && !ReadEarlyAnswer(fetch, fetch.check)) broken = true;
  if (!broken) {
    // The remembered number still naming the remembered article: the fetch goes on after it.
    fetch.continued = WordNumber(fetch.statusLine, 0) == 223 &&
                      StatusWord(fetch.statusLine, 2) == fetch.known->messageID;
    if (!fetch.continued && fetch.queue) broken = !DiscardAnswers(*fetch.exchange, &*fetch.queue);
    if (!fetch.continued) fetch.queue.reset();
  }
  if (broken) {
    report_.ConnectionLost();
    fetch.connection.Close();
    return FetchResult::kConnectionLost;
  }
  return std::nullopt;
}

std::optional<FetchResult> HeaderFetch::SearchNewestRecord(Fetch& fetch) {
  std::vector<std::string> recentIDs(kRecentIDCount);
  const std::vector<std::string> newestIDs =
      fetch.file.fromNewest ? store_.NewestMessageIDs(fetch.fileName, kRecentIDCount)
                            : fetch.file.newestIDs;
  std::copy_n(newestIDs.begin(), std::min(newestIDs.size(), kRecentIDCount), recentIDs.begin());
  // The newest record that the server still has tells where to go on; an empty slot (a file
  // of fewer than ten records) counts as gone without asking the server.
  size_t slot = 0;
  bool found = false;
  int statCode = 0;
  unsigned long number = 0;
  for (; slot < kRecentIDCount; ++slot) {
    if (recentIDs[slot].empty()) continue;
    std::snprintf(fetch.command, sizeof fetch.command, "STAT %s", recentIDs[slot].c_str());
    if (!session_.Command(fetch.command)) return FetchResult::kRefused;
    statCode = session_.LastStatus();
    if (statCode == 430) continue;
    number = WordNumber(fetch.statusLine, 1);
    if (number > kMaxArticleNumber) return FetchResult::kRefused;
    // Servers of today answer a STAT by Message-ID with the article number 0: the number
    // is then looked up in the group's overview, and an article that is not found there is
    // gone from the group as far as the fetch is concerned.
    if (statCode == 223 && number == 0) {
      number = FindArticleNumber(recentIDs[slot], fetch.groupFirst, fetch.last);
      if (!fetch.connection.Connected()) return FetchResult::kConnectionLost;
      if (number == 0) continue;
    }
    found = true;
    break;
  }
  unsigned long offset = slot + 1;
  if (!found) {
    if (!session_.Command("STAT")) return FetchResult::kRefused;
    statCode = session_.LastStatus();
    number = WordNumber(fetch.statusLine, 1);
    offset = 0;
  }
  if (number > kMaxArticleNumber) return FetchResult::kRefused;
  if (statCode != 223) return FetchResult::kRefused;
  fetch.first = SaturatingAdd(number, offset);
  fetch.sureStart = found && slot == 0;
  fetch.fileNewestID = recentIDs[0];
  return std::nullopt;
}

std::optional<FetchResult> HeaderFetch::ReadHeldMessageIDs(Fetch& fetch) {
  // From anywhere else (after an older record the server still has, or from the group's first
  // article) the fetch may go over articles the file holds: their Message-IDs tell them apart.
  fetch.held.emplace();
  if (!store_.ReadMessageIDs(fetch.fileName, fetch.file.size, &*fetch.held,
                             &fetch.fileLastRecordAt)) {
    report_.Info("Cannot read the group file's records: nothing fetched");
    return FetchResult::kNoGroupFile;
  }
  return std::nullopt;
}

FetchResult HeaderFetch::FetchRange(Fetch& fetch) {
  report_.Info(fetch.options.useXover ? "Fetching Headers - [XOVER]" : "Fetching Headers - [HEAD]");
  report_.SetEcho(false);
  // Read under the lock of the kill control window's edits, so that no append is half seen.
  fetch.killText = ReadKillRules(store_.PathOf("Killfile"), kMaxRuleFileBytes);
  fetch.filterText = ReadKillRules(store_.PathOf("Filterfile"), kMaxRuleFileBytes);
  if (fetch.continued) fetch.newest = *fetch.known;

  const bool broken = !(fetch.options.useXover ? FetchByXover(fetch) : FetchByHead(fetch));
  if (broken && fetch.connection.Connected()) {
    report_.ConnectionLost();
    fetch.connection.Close();
  }
  fetch.records->Flush();
  report_.SetEcho(true);
  if (fetch.newGroup) fetch.records->WriteStamp(fetch.options.now);
  // Everything before this fetch's records is read now; a file whose newest article is not
  // known remembers nothing, and the next fetch searches.
  fetch.newest.unreadFrom = fetch.file.size;
  const bool remember = fetch.records->Ok() && !fetch.newest.messageID.empty();
  std::string err;
  if (!store_.WriteNewest(fetch.fileName, remember ? &fetch.newest : nullptr, &err) &&
      !err.empty()) {
    report_.Info((GroupFileStore::NewestFileName(fetch.fileName) + " not written: " + err).c_str());
  }
  return broken ? FetchResult::kConnectionLost : FetchResult::kDone;
}

bool HeaderFetch::FetchByXover(Fetch& fetch) {
  if (!fetch.queue) fetch.queue.emplace(fetch.first, fetch.last);
  XoverQueue& queue = *fetch.queue;
  NewsConnection::Exchange& exchange = *fetch.exchange;
  report_.Progress(0);
  FetchProgress progress(fetch.first, fetch.last);
  auto progressFor = [&](unsigned long number) {
    if (int step = progress.Advance(number)) report_.Progress(step);
  };
  // Commands go out as soon as they are written; the answers are what is waited for.
  exchange.SendAtOnce();

  bool broken = false;
  OverviewAnswer answer;
  while (!broken && !queue.Done()) {
    const std::string commands = queue.Refill();
    if (!commands.empty() && !exchange.Send(commands)) {
      broken = true;
      break;
    }
    const Batch batch = queue.TakeAnswered();
    OverviewResult result = ReadOverviewAnswer(exchange, &fetch.record, fetch.email, &answer);
    if (result == OverviewResult::kBroken) {
      broken = true;
      break;
    }
    if (result == OverviewResult::kFailed) {
      // The commands sent after this one asked for the wrong ranges: their answers go unused.
      broken = !DiscardAnswers(exchange, &queue);
      queue.FailedAt(batch);
      continue;
    }
    queue.Succeeded();
    if (result == OverviewResult::kEmpty) continue;
    const unsigned long firstFound = OverviewNumber(answer.FirstLine());
    AppendRecord(fetch, firstFound);
    progressFor(firstFound);
    for (unsigned long n = std::max(SaturatingAdd(firstFound, 1), batch.first); n <= batch.last;
         ++n) {
      if (OverviewRecordOf(answer, n, &fetch.record, fetch.email)) AppendRecord(fetch, n);
      progressFor(n);
      if (n == ~0UL) break;
    }
    if (!ShowRecords(fetch, batch.last)) broken = true;
  }
  if (!broken) report_.Progress(22);
  return !broken;
}

bool HeaderFetch::FetchByHead(Fetch& fetch) {
  bool broken = false;
  for (unsigned long n = fetch.first; n <= fetch.last && !broken; ++n) {
    HeadResult head = ReadHeadRecord(session_, n, &fetch.record, fetch.email);
    if (head == HeadResult::kFilled) {
      AppendRecord(fetch, n);
      // One article a round trip: each record is in the file as soon as it has come.
      if (!ShowRecords(fetch, n)) broken = true;
    }
    if (head == HeadResult::kBroken) {
      // The header lines stopped in the middle: what is still to come would be taken for the
      // answer to the next command.
      report_.ConnectionLost();
      fetch.connection.Close();
    }
    // A connection that could not be made again gives no more headers.
    if (!fetch.connection.Connected()) broken = true;
    if (n == ~0UL) break;
  }
  if (!broken) report_.Info("Header fetch completed");
  return !broken;
}

void HeaderFetch::AppendRecord(Fetch& fetch, unsigned long number) {
  const Miniheader& record = fetch.record;
  GroupFileStore::Newest& newest = fetch.newest;
  if (fetch.held && fetch.held->Holds(record.messageID)) {
    // The file's own newest record met again, before anything new: the next fetch can go on
    // after it.
    if (newest.messageID.empty() && fetch.fileLastRecordAt != 0 &&
        record.messageID == fetch.fileNewestID) {
      newest.number = number;
      newest.messageID = record.messageID;
      newest.lastRecordAt = fetch.fileLastRecordAt;
    }
    return;
  }
  ArticleVerdict verdict =
      JudgeArticle(record.subject, fetch.email, fetch.killText, fetch.filterText);
  if (verdict == ArticleVerdict::kDrop) return;
  if (fetch.held) fetch.held->Add(record.messageID);
  fetch.records->Add(record, verdict == ArticleVerdict::kRead);
  fetch.unshown = true;
  newest.number = number;
  newest.messageID = record.messageID;
  newest.lastRecordAt = fetch.records->LastRecordAt();
}

bool HeaderFetch::ShowRecords(Fetch& fetch, unsigned long upTo) {
  if (!fetch.records->Flush()) return false;
  if (fetch.unshown) {
    fetch.unshown = false;
    const unsigned long toCome = upTo < fetch.last ? fetch.last - upTo : 0;
    report_.RecordsAppended(toCome >= (fetch.last - fetch.first) / 4 + 1);
  }
  return true;
}
