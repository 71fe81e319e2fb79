/*
 * Works out which article of a group comes next or before for the reader, and which group follows.
 * The searches are plain functions over read flags; GroupReadingOrder supplies those flags from a
 * group file's record area. Its constructor lists only the thread rows, and Load builds a thread's
 * articles when a search or SpotOf first reaches it, then keeps them. From then on the kept flags
 * answer, so an article read later must be reported through MarkRead or the searches find it
 * again.
 */
#include "reader/ReadingOrder.h"

#include <algorithm>

#include "index/GroupFile.h"
#include "threads/ThreadBuilder.h"

bool IsUnreadRecord(const char* area, const RecordLines& record) {
  const std::string_view flag = record.Line(area, kReadFlagLine);
  return flag.size() == 1 && flag[0] == kUnreadFlag;
}

// A `from` at or past the end gives none, so callers may pass the row after the last article.
std::optional<size_t> FirstUnreadFrom(const std::vector<bool>& flags, size_t from) {
  for (size_t i = from; i < flags.size(); ++i) {
    if (flags[i]) return i;
  }
  return std::nullopt;
}

std::optional<ReadingSpot> NextUnreadSpot(size_t threads, const UnreadFlagsOf& flagsOf,
                                          ReadingSpot at) {
  // flagsOf may index without a check, so a thread past the end must not reach it.
  if (at.thread < threads) {
    if (auto article = FirstUnreadFrom(flagsOf(at.thread), at.article + 1)) {
      return ReadingSpot{at.thread, *article};
    }
  }
  for (size_t thread = at.thread + 1; thread < threads; ++thread) {
    if (auto article = FirstUnreadFrom(flagsOf(thread), 0)) return ReadingSpot{thread, *article};
  }
  return std::nullopt;
}

std::optional<ReadingSpot> PreviousUnreadSpot(const UnreadFlagsOf& flagsOf, ReadingSpot at) {
  // The test decrements before the body runs, so from thread 2 the body sees 2, 1, 0 and the
  // unsigned counter stops there without wrapping.
  for (size_t thread = at.thread + 1; thread-- > 0;) {
    const std::vector<bool>& flags = flagsOf(thread);
    // In the starting thread the search ends before the article itself; the minimum keeps a row
    // beyond the flags in range.
    size_t end = thread == at.thread ? std::min(at.article, flags.size()) : flags.size();
    while (end-- > 0) {
      if (flags[end]) return ReadingSpot{thread, end};
    }
  }
  return std::nullopt;
}

std::optional<size_t> NextGroupToRead(std::span<const GroupToRead> groups, size_t current) {
  for (size_t i = current + 1; i < groups.size(); ++i) {
    if (groups[i].unread > 0 || !groups[i].fetched) return i;
  }
  return std::nullopt;
}

GroupReadingOrder::GroupReadingOrder(char* area, size_t size, bool unreadOnly,
                                     std::span<const int32_t> readSinceListed)
    : area_(area), size_(size) {
  std::vector<char*> setBack;
  for (int32_t offset : readSinceListed) {
    RecordLines record;
    if (offset < 0 || !ReadRecordAt(area, size, static_cast<size_t>(offset), &record)) continue;
    char* flag = area + record.start[kReadFlagLine];
    // Only an exact read flag is changed, so setting it back restores the same byte. An offset
    // given twice is already unread the second time and is skipped.
    if (record.length[kReadFlagLine] != 1 || *flag != kReadFlag) continue;
    *flag = kUnreadFlag;
    setBack.push_back(flag);
  }
  const ThreadListRows list = ReadThreadList(area, size, unreadOnly, true);
  // Must come before any Load, which would otherwise take these articles for unread.
  for (char* flag : setBack) *flag = kReadFlag;
  rows_.reserve(list.rows.size());
  for (const ThreadRow& row : list.rows) rows_.push_back(row.record);
  // Never resized after this, so references handed out by ThreadAt stay valid as other threads
  // load.
  threads_.resize(rows_.size());
}

const GroupReadingOrder::Thread& GroupReadingOrder::ThreadAt(size_t thread) { return Load(thread); }

GroupReadingOrder::Thread& GroupReadingOrder::Load(size_t thread) {
  std::optional<Thread>& slot = threads_[thread];
  if (slot) return *slot;
  // Filled before the lookup, so a thread whose keys can't be found stays empty and isn't tried
  // again.
  slot.emplace();
  std::string messageID;
  if (!FindSelectedRecordKeys(area_, size_, static_cast<int>(rows_[thread]), kThreadIDCapacity,
                              &slot->key, &messageID)) {
    return *slot;
  }
  std::vector<int32_t> offsets;
  int end = -1;
  const ArticleListRows list = BuildArticleList(area_, size_, slot->key, false, &offsets, &end);
  for (const ArticleRow& row : list.rows) {
    RecordLines record;
    if (!ReadRecordAt(area_, size_, row.offset, &record)) continue;
    slot->offsets.push_back(static_cast<int32_t>(row.offset));
    slot->records.push_back(row.record);
    // Record starts count from the area, which follows the stamp line in the file: with a 14-byte
    // stamp, a flag at area offset 96 is at 110.
    slot->flagOffsets.push_back(kStampLineBytes + record.start[kReadFlagLine]);
    slot->unread.push_back(IsUnreadRecord(area_, record));
  }
  return *slot;
}

std::optional<ReadingSpot> GroupReadingOrder::SpotOf(int32_t offset) {
  // The thread of the record is found from the record itself; its row is then the one opened by
  // one of its records, without building any other thread's list.
  size_t index = 0;
  RecordLines record;
  size_t pos = 0;
  while (pos < static_cast<size_t>(offset) && ReadRecordAt(area_, size_, pos, &record)) {
    pos = record.next;
    ++index;
  }
  // The walk passed the offset or stopped short of it, so no record begins there.
  if (pos != static_cast<size_t>(offset)) return std::nullopt;
  std::string key, messageID;
  if (!FindSelectedRecordKeys(area_, size_, static_cast<int>(index), kThreadIDCapacity, &key,
                              &messageID)) {
    return std::nullopt;
  }
  std::vector<int32_t> offsets;
  int end = -1;
  const ArticleListRows list = BuildArticleList(area_, size_, key, false, &offsets, &end);
  std::vector<uint32_t> records;
  for (const ArticleRow& row : list.rows) records.push_back(row.record);
  std::sort(records.begin(), records.end());
  for (size_t thread = 0; thread < rows_.size(); ++thread) {
    if (!std::binary_search(records.begin(), records.end(), rows_[thread])) continue;
    const Thread& found = ThreadAt(thread);
    auto at = std::find(found.offsets.begin(), found.offsets.end(), offset);
    // Sharing a record only makes the row a candidate; its own article list must hold the offset,
    // else the search goes on.
    if (at != found.offsets.end()) {
      return ReadingSpot{thread, static_cast<size_t>(at - found.offsets.begin())};
    }
  }
  return std::nullopt;
}

void GroupReadingOrder::MarkRead(ReadingSpot spot) {
  if (spot.thread >= threads_.size()) return;
  // Loads the thread first if needed, so that a later load can't bring the old flag back. The area
  // and the file are left alone.
  Thread& thread = Load(spot.thread);
  if (spot.article < thread.unread.size()) thread.unread[spot.article] = false;
}

std::optional<ReadingSpot> GroupReadingOrder::FirstUnread() {
  for (size_t thread = 0; thread < Threads(); ++thread) {
    if (auto article = FirstUnreadFrom(ThreadAt(thread).unread, 0)) {
      return ReadingSpot{thread, *article};
    }
  }
  return std::nullopt;
}

std::optional<ReadingSpot> GroupReadingOrder::NextUnread(ReadingSpot at) {
  return NextUnreadSpot(
      Threads(),
      [this](size_t thread) -> const std::vector<bool>& { return ThreadAt(thread).unread; }, at);
}

std::optional<ReadingSpot> GroupReadingOrder::PreviousUnread(ReadingSpot at) {
  // PreviousUnreadSpot has no thread count to check against, and Load indexes unchecked.
  if (at.thread >= Threads()) return std::nullopt;
  return PreviousUnreadSpot(
      [this](size_t thread) -> const std::vector<bool>& { return ThreadAt(thread).unread; }, at);
}
