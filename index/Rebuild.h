// Shortening group files: the rebuild the user asks for (from the last read record, the last
// 500 articles, or the whole group again), which leaves the file in a state the header fetch
// continues from, and the start-up purge of the records of articles the server no longer holds.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class GroupFileStore;
class NewsSession;

enum class RebuildKind {
  kFromLastRead = 0,  // the stamp line and the last record stay
  kLast500 = 1,       // the file goes; the fetch takes the newest 500 articles
  kFullGroup = 2,     // the stamp line alone stays; the fetch takes the whole group
};

// Whether the rebuild throws every record away, so that it is worth doing only when the fetch
// that follows it can run.
inline bool RebuildEmptiesFile(RebuildKind kind) { return kind != RebuildKind::kFromLastRead; }

// Puts the group file `fileName` in the state of `kind`; `stamp` (13 characters, three days
// back) heads the rewritten file. Files are rewritten by temporary file and rename. A file whose
// last record has no usable Message-ID is left as it is for kFromLastRead. False when the file
// could not be changed; when a rewrite failed, its reason is in `*err` (when err is not null).
bool RebuildGroupFile(GroupFileStore& store, const std::string& fileName, RebuildKind kind,
                      const std::string& stamp, std::string* err = nullptr);

// The purge of one group file against the server.
class GroupPurge {
 public:
  enum class Outcome {
    kSkipped,    // no group file, a broken one, or GROUP or STAT was not answered as needed
    kUnchanged,  // nothing to drop
    kCut,        // the records older than the server's oldest article were dropped
    kWiped,      // the server holds none of the file's newest articles: only the stamp stays
    kNotAFile,   // a link, a pipe or a directory stands under the file's name: left alone
  };
  // How many of the newest records must all be gone from the server before a file is wiped.
  static constexpr size_t kNewestChecked = 10;

  GroupPurge(NewsSession& session, GroupFileStore& store);
  // Purges the file `fileName` of `group`. The file is streamed from the front and the walk
  // stops at the server's oldest article. Read flags written while it runs are kept. A
  // replacement that could not be written leaves the file as it was (kUnchanged) with the reason
  // in `*err` (when err is not null).
  Outcome Purge(const std::string& group, const std::string& fileName, std::string* err = nullptr);
  // Called once the replacement is in place and before the old file is compared with it: the
  // moment a reader window marking a record read would be lost without that comparison.
  std::function<void()> onReplaced;

 private:
  NewsSession& session_;
  GroupFileStore& store_;
};
