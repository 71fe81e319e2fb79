// The order the reader reads a group in, one key at a time: the articles of each thread in the
// article list's order, the threads in the thread list's order, and then the next subscribed
// group with unread articles. The choice of the next article is a plain function over the
// threads' read flags; the threads of a group file are found as the main window's lists find
// them, one thread at a time, when the reading reaches it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "index/ArticleLookups.h"

// An article of the reading order: the thread (its row in the thread list) and the article (its
// row in that thread's article list).
struct ReadingSpot {
  size_t thread = 0;
  size_t article = 0;
  bool operator==(const ReadingSpot&) const = default;
};

// The unread flags of a thread's articles, in the article list's order.
using UnreadFlagsOf = std::function<const std::vector<bool>&(size_t thread)>;

// The first unread article after `at`: later in its thread, else the first unread article of
// the next thread with one; none when no later thread holds one. `threads` is the count of
// threads.
std::optional<ReadingSpot> NextUnreadSpot(size_t threads, const UnreadFlagsOf& flagsOf,
                                          ReadingSpot at);
// The last unread article before `at`: earlier in its thread, else the last unread article of
// the nearest earlier thread with one.
std::optional<ReadingSpot> PreviousUnreadSpot(const UnreadFlagsOf& flagsOf, ReadingSpot at);
// The first unread article of a thread from row `from` on (from the start with 0).
std::optional<size_t> FirstUnreadFrom(const std::vector<bool>& flags, size_t from);

// Whether the record's read flag says unread: "1" alone on its line, as the file is meant to hold
// it (a damaged flag is not taken for one).
bool IsUnreadRecord(const char* area, const RecordLines& record);

// A subscribed group as the wrap to the next group sees it.
struct GroupToRead {
  size_t unread = 0;     // unread records in its group file
  bool fetched = false;  // its group file holds records, or has been filled once
};
// The next group after `current` (in the subscribed list's order, without wrapping round) that
// has unread articles or has never been fetched; none when there is no such group.
std::optional<size_t> NextGroupToRead(std::span<const GroupToRead> groups, size_t current);

// The threads of one group file's record area as the main window lists them. The area is the
// caller's and must outlive the order; its flags are read when a thread is first asked for, and
// kept up to date with MarkRead after that.
class GroupReadingOrder {
 public:
  struct Thread {
    std::string key;               // the thread key its article list is built from
    std::vector<int32_t> offsets;  // each article's record offset in the area
    std::vector<uint32_t> records;      // and its record's index
    std::vector<uint64_t> flagOffsets;  // where its read flag is in the file
    std::vector<bool> unread;
  };

  // `unreadOnly` lists the threads as the main window's unread view does; a thread's articles are
  // all of them, read or not, so that the reader can step through every one. The records at
  // `readSinceListed` (offsets) were read after the thread list was shown: the threads are put
  // in the order the list had, as if they were unread (their flags are set to "1" in the area
  // while the threads are listed, and set back after).
  GroupReadingOrder(char* area, size_t size, bool unreadOnly,
                    std::span<const int32_t> readSinceListed = {});

  size_t Threads() const { return rows_.size(); }
  // The record that opens the thread's row in the thread list.
  uint32_t RowRecord(size_t thread) const { return rows_[thread]; }
  // The thread of row `thread`, its articles found on the first call.
  const Thread& ThreadAt(size_t thread);
  // The row of the thread whose article list holds the record at `offset`, and its article row;
  // none when no listed thread holds it.
  std::optional<ReadingSpot> SpotOf(int32_t offset);
  void MarkRead(ReadingSpot spot);
  // The first unread article of the group.
  std::optional<ReadingSpot> FirstUnread();
  // NextUnreadSpot and PreviousUnreadSpot over this group's threads.
  std::optional<ReadingSpot> NextUnread(ReadingSpot at);
  std::optional<ReadingSpot> PreviousUnread(ReadingSpot at);

 private:
  Thread& Load(size_t thread);

  const char* area_;
  size_t size_;
  std::vector<uint32_t> rows_;  // the record that opens each thread row
  std::vector<std::optional<Thread>> threads_;
};
