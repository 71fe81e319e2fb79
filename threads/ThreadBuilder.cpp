// The thread list visits the records in file order. A record opens a row when it has no
// references (it starts a thread), or when its first reference begins with "<" and no record
// holds that Message-ID and no earlier record refers to it first (the thread's starting article
// is not in the file). Counting a thread blanks the lines it counts, so that the later records of
// a counted thread open no row of their own. ThreadIndex answers these lookups from one index.
#include "threads/ThreadBuilder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "index/ArticleLookups.h"
#include "threads/ThreadIndex.h"

std::string ShownSubject(std::string_view subject) {
  if (subject.size() <= kShownSubjectLength) return std::string(subject);
  std::string shown(subject.substr(0, kShownSubjectLength));
  shown += '>';
  return shown;
}

ThreadRowText RowText(const ThreadRow& row) {
  return ThreadRowText{ShownSubject(row.subject), std::to_string(row.count),
                       std::string(row.author), std::to_string(row.record), row.root};
}

ThreadListRows BuildThreadList(char* area, size_t size, bool unreadOnly, bool noCount) {
  ThreadListRows list;
  // Find the first record to list before indexing, so that the read records in front of it
  // (most of a group that has been read) are not indexed at all.
  size_t firstRecord = 0;
  if (unreadOnly) {
    RecordLines lines;
    size_t pos = 0;
    while (ReadRecordAt(area, size, pos, &lines) &&
           !IsUnread(lines.Line(area, kReadFlagLine))) {
      pos = lines.next;
      ++firstRecord;
    }
  }
  ThreadIndex index;
  if (!index.Build(area, size, firstRecord)) return list;
  list.built = true;

  std::string key;  // a copy: counting blanks the line the key came from
  for (size_t i = firstRecord; i < index.RecordCount(); ++i) {
    if (unreadOnly && !index.Unread(i)) continue;
    std::string_view references = index.Line(i, kReferencesLine);
    std::string_view first = FirstReference(references);
    const bool root = first == "0";
    int count = 1;
    if (root) {
      key.assign(index.Line(i, kMessageIDLine));
    } else if (!first.empty() && first[0] == '<') {
      key.assign(first);
      bool opens = unreadOnly ? index.UnreadKeyHasNoEarlierRecord(key, i)
                              : index.KeyHasNoEarlierRecord(key, i);
      if (!opens) continue;
    } else {
      continue;
    }
    if (!noCount) {
      count = unreadOnly ? index.CountUnreadThreadRecords(key) : index.CountThreadFields(key);
    }
    list.rows.push_back(ThreadRow{static_cast<uint32_t>(i), count, root,
                                  index.Line(i, kSubjectLine), index.Line(i, kAuthorLine)});
    list.total += count;
  }
  return list;
}

std::string DepthMarker(bool startingArticle, int depth) {
  std::string marker = startingArticle ? ">" : "+";
  if (depth > 1) {
    marker.append(static_cast<size_t>(depth - 1), ' ');
    marker += '+';
  }
  return marker;
}

void AppendCutShortRows(size_t visited, size_t size, std::vector<ArticleRow>* rows) {
  const size_t left = size - visited;
  const int percent = size == 0 ? 0 : static_cast<int>(visited * 100 / size);
  char reached[64];
  std::snprintf(reached, sizeof reached, " %i%% %lld", percent,
                static_cast<long long>(left) - 1);
  rows->push_back(ArticleRow{" ", " ", " ", " ", " "});
  rows->push_back(ArticleRow{"Warning:", "News list creation exited early @ *around*", reached,
                             " bytes remaining.", " "});
}

ArticleListRows BuildArticleList(const char* area, size_t size, std::string_view rootID,
                             bool unreadOnly, std::vector<int32_t>* posIndex, int* posEnd) {
  ArticleListRows list;
  size_t pos = 0;
  int record = 0;
  RecordLines lines;
  while (size - pos > 1) {
    // Offsets beyond what the reader's table holds cannot be listed.
    if (!ReadRecordAt(area, size, pos, &lines) || pos > static_cast<size_t>(INT32_MAX)) break;
    std::string_view id = lines.Line(area, kMessageIDLine);
    std::string_view references = lines.Line(area, kReferencesLine);
    if ((FirstReference(references) == rootID || id == rootID) &&
        (!unreadOnly || IsUnread(lines.Line(area, kReadFlagLine)))) {
      int depth = static_cast<int>(std::count(references.begin(), references.end(), '>'));
      std::string subject = "  ";
      subject.append(lines.Line(area, kSubjectLine));
      subject += "     ";
      std::string date = "  [";
      date.append(lines.Line(area, kDateLine));
      date += ']';
      list.rows.push_back(ArticleRow{DepthMarker(id == rootID, depth), std::move(subject),
                                     std::string(lines.Line(area, kAuthorLine)),
                                     std::move(date), std::to_string(record)});
      if (posIndex->size() <= static_cast<size_t>(list.articles)) {
        posIndex->resize(std::max<size_t>(posIndex->size() * 2, 6000));
      }
      (*posIndex)[list.articles] = static_cast<int32_t>(pos);
      ++list.articles;
    }
    ++record;
    pos = lines.next;
  }
  if (posIndex->size() <= static_cast<size_t>(list.articles)) {
    posIndex->resize(list.articles + 1);
  }
  (*posIndex)[list.articles] = 0;
  *posEnd = list.articles - 1;
  if (size - pos > 1) {
    list.cutShort = true;
    AppendCutShortRows(pos, size, &list.rows);
  }
  return list;
}
