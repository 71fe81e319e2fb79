// Bringing one group file up to date with the server: the new-group question, marking the old
// records read, finding where to continue, fetching the header summaries by XOVER batches or one
// HEAD per article, the filter and kill rules, and appending the records. A plain object over a
// news session and the group file store; what it has to say goes to a FetchReport.
#pragma once

#include <chrono>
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
  NewsSession& session_;
  GroupFileStore& store_;
  FetchReport& report_;
  int searchBatchesLeft_;
  std::chrono::steady_clock::time_point searchDeadline_;
};
