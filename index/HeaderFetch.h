// Bringing one group file up to date with the server: the new-group question, marking the old
// records read, finding where to continue, fetching the header summaries by XOVER batches or one
// HEAD per article, the filter and kill rules, and appending the records. A plain object over a
// news session and the group file store; what it has to say goes to a FetchReport.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "index/GroupFileStore.h"
#include "nntp/NewsConnection.h"

// What a header fetch shows and asks while it runs: the status panel and an alert in the
// program, a recording in tests.
class FetchReport {
 public:
  virtual ~FetchReport() = default;
  // An information line ("i: ").
  virtual void Info(const char* text) = 0;
  // The reply line "Lost Connection!".
  virtual void ConnectionLost() = 0;
  // The progress bar: step 0 to 21, a step above 21 for the end.
  virtual void Progress(int step) = 0;
  // The new-group question; true when the user chose only the last 500 articles.
  virtual bool AskForLast500() = 0;
  // Whether commands and replies are shown; off for the whole of the fetch itself.
  virtual void SetEcho(bool on) = 0;
  // Records were appended to the group file and are in it now (after each XOVER batch), so that
  // the threads fetched so far can be shown; `muchToCome` when at least a quarter of the
  // fetch's articles are still to come (showing them is worth a list built once more).
  virtual void RecordsAppended(bool muchToCome) = 0;
};

struct FetchOptions {
  // 1 ask, 2 only the last 500 articles of a new group, 3 all of them.
  int newGroupFetch = 3;
  // The last 500 articles this once, without asking (a rebuild).
  bool fetch500Once = false;
  // XOVER batches, or one HEAD per article.
  bool useXover = true;
  // The stamp of now, 13 characters, written into a new group's file.
  std::string now;
};

// How a fetch ended.
enum class FetchResult {
  kNotConnected,   // there was no connection; nothing happened
  kNoGroupFile,    // the group file could not be made, opened or has no stamp line
  kRefused,        // GROUP or STAT was not answered as needed; the records were only marked read
  kConnectionLost, // the connection broke; the records fetched until then are in the file
  kDone,           // every new article was dealt with
};

class HeaderFetch {
 public:
  static constexpr int kMaxSearchBatches = 32;
  static constexpr std::chrono::seconds kSearchTimeLimit{60};
  // Article numbers a server can mean: 1 to 2^63 - 1.
  static constexpr unsigned long kMaxArticleNumber = 0x7fffffffffffffffUL;

  HeaderFetch(NewsSession& session, GroupFileStore& store, FetchReport& report);

  // Brings the group file `fileName` up to date with `group`.
  FetchResult Run(const std::string& group, const std::string& fileName,
                  const FetchOptions& options);

  // The number of the article `messageID` in the current group's overview between `low` and
  // `high`, searched from the newest; 0 when it is not there. One fetch searches at most
  // kMaxSearchBatches batches and kSearchTimeLimit in all, however many IDs it looks for.
  unsigned long FindArticleNumber(const std::string& messageID, unsigned long low,
                                  unsigned long high);

 private:
  // What the phases of one Run share (index/HeaderFetch.cpp).
  struct Fetch;

  // Each phase returns how the fetch ended when it ends there, and nothing when it goes on.
  // Select and check: the group file's name and entry are checked; a new group's file is made
  // (asking for the last 500 articles when the settings say so); the remembered newest is read.
  std::optional<FetchResult> CheckGroupFile(Fetch& fetch);
  // GROUP, and "STAT n" of the remembered newest article, go out before the file is prepared, so
  // that the server answers meanwhile; nothing goes out for a file without a stamp line.
  void SendGroupEarly(Fetch& fetch);
  // Marks the old records read and opens the file for appending (cutting a torn last record).
  std::optional<FetchResult> PrepareGroupFile(Fetch& fetch);
  // Reads the answer to GROUP (sending it again when it got none) and the group's range.
  std::optional<FetchResult> ReadGroupRange(Fetch& fetch);

  // Find the start: the first article to fetch, and whether the file's records surely end right
  // before it; when they may not, the Message-IDs the file holds are read.
  std::optional<FetchResult> FindStart(Fetch& fetch);
  // A new group's range: all of it, or its last 500 articles.
  void StartNewGroup(Fetch& fetch);
  // The answer to "STAT n" of the remembered newest article, read after the first XOVER commands
  // past it went out: when it still names that article, the fetch continues after it.
  std::optional<FetchResult> CheckRememberedNewest(Fetch& fetch);
  // STAT of the file's newest Message-IDs, newest first, each number that a server does not give
  // looked up by the bounded search; a bare STAT (the group's first article) when none is there.
  std::optional<FetchResult> SearchNewestRecord(Fetch& fetch);
  // The Message-IDs of the file's records, for a start that is not sure.
  std::optional<FetchResult> ReadHeldMessageIDs(Fetch& fetch);

  // Fetch the range: the summaries of the articles from the start to the group's end are fetched,
  // appended and reported; the stamp of a new group and the newest article appended are written.
  FetchResult FetchRange(Fetch& fetch);
  // By pipelined XOVER batches; false when the connection broke or the file took no more records.
  bool FetchByXover(Fetch& fetch);
  // By one HEAD per article; false likewise.
  bool FetchByHead(Fetch& fetch);
  // Appends the record just read, of article `number`, unless the file holds it already or the
  // filter or kill rules drop it.
  void AppendRecord(Fetch& fetch, unsigned long number);
  // Writes the records appended so far and tells the report of them; false when the file cannot
  // take them. `upTo` is the last article number dealt with.
  bool ShowRecords(Fetch& fetch, unsigned long upTo);

  // Reads the answer to the next command sent early (`sent`); false when none came, and the
  // connection is then closed.
  bool ReadEarlyAnswer(Fetch& fetch, const char* sent);
  // Reads the answer to the check when it is still to come; false when it did not come.
  bool ReadCheckAnswer(Fetch& fetch);
  // Reads the answers still to come to the commands sent early, for a fetch that ends before it
  // uses them.
  void ReadEarlyAnswers(Fetch& fetch);

  NewsSession& session_;
  GroupFileStore& store_;
  FetchReport& report_;
  int searchBatchesLeft_;
  std::chrono::steady_clock::time_point searchDeadline_;
};
