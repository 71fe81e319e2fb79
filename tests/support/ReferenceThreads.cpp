#include "tests/support/ReferenceThreads.h"

#include <cstdio>
#include <string>

#include "index/ArticleLookups.h"

namespace reference {

namespace {

std::string Decimal(long long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", value);
  return text;
}

}  // namespace

ThreadListResult BuildThreadList(char* area, size_t size, bool unreadOnly, bool noCount) {
  ThreadListResult result;
  RecordLines record;
  long long k = 0;
  size_t pos = 0;
  if (unreadOnly) {
    while (ReadRecordAt(area, size, pos, &record) && !IsUnread(record.Line(area, kReadFlagLine))) {
      ++k;
      pos = record.next;
    }
  }
  const size_t first = pos;
  for (; ReadRecordAt(area, size, pos, &record); pos = record.next, ++k) {
    std::string subject(record.Line(area, kSubjectLine));
    std::string author(record.Line(area, kAuthorLine));
    std::string id(record.Line(area, kMessageIDLine));
    bool unread = IsUnread(record.Line(area, kReadFlagLine));
    std::string reference(FirstReference(record.Line(area, kReferencesLine)));

    if (unreadOnly && !unread) continue;
    bool root = reference == "0";
    std::string key;
    if (root) {
      key = id;
    } else if (!reference.empty() && reference[0] == '<') {
      bool opens = unreadOnly ? UnreadKeyHasNoEarlierRecord(reference, area, size, first, pos)
                              : KeyHasNoEarlierRecord(reference, area, size, pos);
      if (!opens) continue;
      key = reference;
    } else {
      continue;
    }
    int count = 1;
    if (!noCount) {
      count = unreadOnly ? CountUnreadThreadRecords(key, area, size, first)
                         : CountThreadFields(key, area, size);
    }
    if (subject.size() > 39) subject = subject.substr(0, 39) + ">";
    result.rows.push_back(ThreadRowText{subject, Decimal(count), author, Decimal(k), root});
    result.total += count;
  }
  return result;
}

ArticleListResult BuildArticleList(const char* area, size_t size, std::string_view rootID,
                                   bool unreadOnly, std::vector<int32_t>* posIndex, int* posEnd) {
  ArticleListResult list;
  int row = 1;
  int n = 0;
  size_t pos = 0;
  RecordLines record;
  while (size - pos > 1) {
    if (!ReadRecordAt(area, size, pos, &record)) break;
    std::string id(record.Line(area, kMessageIDLine));
    std::string references(record.Line(area, kReferencesLine));
    std::string reference(FirstReference(references));
    int depth = 0;
    for (char c : references) depth += c == '>';
    bool member = reference == rootID || id == rootID;
    if (member && (!unreadOnly || IsUnread(record.Line(area, kReadFlagLine)))) {
      std::string marker = id == rootID ? ">" : "+";
      if (depth > 1) marker += std::string(depth - 1, ' ') + "+";
      list.rows.push_back(
          ArticleRowText{marker, "  " + std::string(record.Line(area, kSubjectLine)) + "     ",
                         std::string(record.Line(area, kAuthorLine)),
                         "  [" + std::string(record.Line(area, kDateLine)) + "]", Decimal(n)});
      if (posIndex->size() < static_cast<size_t>(row)) posIndex->resize(row);
      (*posIndex)[row - 1] = static_cast<int32_t>(pos);
      ++row;
    }
    ++n;
    pos = record.next;
  }
  if (posIndex->size() < static_cast<size_t>(row)) posIndex->resize(row);
  (*posIndex)[row - 1] = 0;
  *posEnd = row - 1;
  --*posEnd;
  list.articles = row - 1;
  if (size - pos > 1) {
    list.cutShort = true;
    AppendCutShortRows(pos, size, &list.rows);
  }
  return list;
}

}  // namespace reference
