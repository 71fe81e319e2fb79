// How the plain builders read a group file: a record is six lines (subject, author, date,
// Message-ID, read flag, references), each ending at its LF or at the end of the area; a record
// whose six lines do not all begin inside the area is cut short and ends the walk. The record
// table is made once per build, but every lookup then visits every record and compares the bytes
// the area holds at that moment, so the blanking done by one count is seen by the next lookup.
#include "tests/support/ReferenceThreads.h"

#include <string_view>

namespace reference {

namespace {

enum Line { kSubject, kAuthor, kDate, kMessageID, kReadFlag, kReferences, kLines };

struct Record {
  size_t begin[kLines];
  size_t length[kLines];
  size_t next;  // where the following record begins
};

// The record at `pos`, or false when it is cut short.
bool RecordAt(const char* area, size_t size, size_t pos, Record* record) {
  for (int line = 0; line < kLines; ++line) {
    if (pos >= size) return false;
    size_t end = pos;
    while (end < size && area[end] != '\n') ++end;
    record->begin[line] = pos;
    record->length[line] = end - pos;
    pos = end < size ? end + 1 : size;
  }
  record->next = pos;
  return true;
}

std::vector<Record> Records(const char* area, size_t size) {
  std::vector<Record> records;
  Record record;
  for (size_t pos = 0; RecordAt(area, size, pos, &record); pos = record.next) {
    records.push_back(record);
  }
  return records;
}

std::string_view Field(const char* area, const Record& record, Line line) {
  return std::string_view(area + record.begin[line], record.length[line]);
}

// A field begins with a key when its first strlen(key) characters are the key's; an empty key
// (a record without a Message-ID) begins no field.
bool BeginsWith(std::string_view field, const std::string& key) {
  return !key.empty() && field.size() >= key.size() && field.substr(0, key.size()) == key;
}

// The read flag is the first character of its line; "1" is unread, anything else is not.
bool Unread(const char* area, const Record& record) {
  std::string_view flag = Field(area, record, kReadFlag);
  return !flag.empty() && flag[0] == '1';
}

// Line 6 up to and including its first ">", or all of it when it has none.
std::string FirstReferenceOf(std::string_view references) {
  size_t close = references.find('>');
  return std::string(close == std::string_view::npos ? references
                                                     : references.substr(0, close + 1));
}

void Blank(char* area, const Record& record, Line line) { area[record.begin[line]] = ' '; }

// Every record whose Message-ID is the key, plus every record whose References begin with it;
// blanks each line it counts.
int IDCount(const std::string& key, char* area, const std::vector<Record>& records) {
  int count = 0;
  for (const Record& record : records) {
    if (BeginsWith(Field(area, record, kMessageID), key)) {
      Blank(area, record, kMessageID);
      ++count;
    }
    if (BeginsWith(Field(area, record, kReferences), key)) {
      Blank(area, record, kReferences);
      ++count;
    }
  }
  return count;
}

// From record `from` on, the unread records whose Message-ID is the key or whose References begin
// with it. A matching Message-ID is blanked whatever the flag; References only of unread records.
int UIDCount(const std::string& key, char* area, const std::vector<Record>& records, size_t from) {
  int count = 0;
  for (size_t i = from; i < records.size(); ++i) {
    bool matched = false;
    if (BeginsWith(Field(area, records[i], kMessageID), key)) {
      Blank(area, records[i], kMessageID);
      matched = true;
    }
    if (Unread(area, records[i])) {
      if (BeginsWith(Field(area, records[i], kReferences), key)) {
        Blank(area, records[i], kReferences);
        matched = true;
      }
      if (matched) ++count;
    }
  }
  return count;
}

// True when no record has the key as its Message-ID and no record before `current` has
// References beginning with it.
bool IDHaveFirst(const std::string& key, const char* area, const std::vector<Record>& records,
                 size_t current) {
  for (const Record& record : records) {
    if (BeginsWith(Field(area, record, kMessageID), key)) return false;
  }
  for (size_t i = 0; i < current; ++i) {
    if (BeginsWith(Field(area, records[i], kReferences), key)) return false;
  }
  return true;
}

// From record `from` on: false when the first record with the key as Message-ID is unread, or
// when an unread record before `current` has References beginning with it.
bool UIDHaveFirst(const std::string& key, const char* area, const std::vector<Record>& records,
                  size_t from, size_t current) {
  for (size_t i = from; i < records.size(); ++i) {
    if (BeginsWith(Field(area, records[i], kMessageID), key)) {
      if (Unread(area, records[i])) return false;
      break;
    }
  }
  for (size_t i = from; i < current; ++i) {
    if (Unread(area, records[i]) && BeginsWith(Field(area, records[i], kReferences), key)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ThreadRow& row) {
  return out << "{\"" << row.subject << "\" " << row.count << " \"" << row.author << "\" "
             << row.index << (row.root ? " root}" : "}");
}

std::ostream& operator<<(std::ostream& out, const ArticleRow& row) {
  return out << "{\"" << row.marker << "\" \"" << row.subject << "\" \"" << row.author << "\" \""
             << row.date << "\" " << row.index << "}";
}

ThreadListResult BuildThreadList(char* area, size_t size, bool unreadOnly, bool noCount) {
  ThreadListResult result;
  const std::vector<Record> records = Records(area, size);
  size_t first = 0;
  if (unreadOnly) {
    while (first < records.size() && !Unread(area, records[first])) ++first;
  }
  for (size_t k = first; k < records.size(); ++k) {
    const Record& record = records[k];
    if (unreadOnly && !Unread(area, record)) continue;
    const std::string reference = FirstReferenceOf(Field(area, record, kReferences));
    const bool root = reference == "0";
    std::string key;
    if (root) {
      key = Field(area, record, kMessageID);
    } else if (!reference.empty() && reference[0] == '<') {
      bool opens = unreadOnly ? UIDHaveFirst(reference, area, records, first, k)
                              : IDHaveFirst(reference, area, records, k);
      if (!opens) continue;
      key = reference;
    } else {
      continue;
    }
    int count = 1;
    if (!noCount) {
      count = unreadOnly ? UIDCount(key, area, records, first) : IDCount(key, area, records);
    }
    std::string subject(Field(area, record, kSubject));
    if (subject.size() > 39) subject = subject.substr(0, 39) + ">";
    result.rows.push_back(ThreadRow{subject, std::to_string(count),
                                    std::string(Field(area, record, kAuthor)), std::to_string(k),
                                    root});
    result.total += count;
  }
  return result;
}

bool SelectedRecordKeys(const char* area, size_t size, int selectedRow, std::string* threadKey,
                        std::string* messageID) {
  threadKey->clear();
  messageID->clear();
  if (size <= 11 || selectedRow < 0) return false;
  const std::vector<Record> records = Records(area, size);
  if (static_cast<size_t>(selectedRow) >= records.size()) return false;
  const Record& record = records[selectedRow];
  const std::string id(Field(area, record, kMessageID));
  const std::string reference = FirstReferenceOf(Field(area, record, kReferences));
  *threadKey = (reference == "0" ? id : reference).substr(0, 255);
  *messageID = id.substr(0, 255);
  return true;
}

ArticleListResult BuildArticleList(const char* area, size_t size, const std::string& rootID,
                                   bool unreadOnly, std::vector<int32_t>* posIndex, int* posEnd) {
  ArticleListResult list;
  int row = 1;
  int n = 0;
  size_t pos = 0;
  Record record;
  while (size - pos > 1) {
    if (!RecordAt(area, size, pos, &record)) break;
    const std::string id(Field(area, record, kMessageID));
    const std::string_view references = Field(area, record, kReferences);
    int depth = 0;
    for (char c : references) depth += c == '>';
    const bool member = FirstReferenceOf(references) == rootID || id == rootID;
    if (member && (!unreadOnly || Unread(area, record))) {
      std::string marker = id == rootID ? ">" : "+";
      if (depth > 1) marker += std::string(depth - 1, ' ') + "+";
      list.rows.push_back(
          ArticleRow{marker, "  " + std::string(Field(area, record, kSubject)) + "     ",
                     std::string(Field(area, record, kAuthor)),
                     "  [" + std::string(Field(area, record, kDate)) + "]", std::to_string(n)});
      if (posIndex->size() < static_cast<size_t>(row)) posIndex->resize(row);
      (*posIndex)[row - 1] = static_cast<int32_t>(pos);
      ++row;
    }
    ++n;
    pos = record.next;
  }
  if (posIndex->size() < static_cast<size_t>(row)) posIndex->resize(row);
  (*posIndex)[row - 1] = 0;
  *posEnd = row - 2;
  list.articles = row - 1;
  if (size - pos > 1) {
    list.cutShort = true;
    list.rows.push_back(ArticleRow{" ", " ", " ", " ", " "});
    list.rows.push_back(
        ArticleRow{"Warning:", "News list creation exited early @ *around*",
                   " " + std::to_string(pos * 100 / size) + "% " + std::to_string(size - pos - 1),
                   " bytes remaining.", " "});
  }
  return list;
}

}  // namespace reference
