// How the plain builders read a group file: a record is six lines (subject, author, date,
// Message-ID, read flag, references), each ending at its LF or at the end of the area; a record
// whose six lines do not all begin inside the area is cut short and ends the walk. The record
// table is made once per build, but every lookup then visits every record and compares the bytes
// the area holds at that moment, so the blanking done by one count is seen by the next lookup.
#include "tests/support/ReferenceThreads.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "reader/MimeText.h"

namespace reference {

namespace {

enum Line { kSubject, kAuthor, kDate, kMessageID, kReadFlag, kReferences, kLines };

struct Record {
  size_t begin[kLines];
  size_t length[kLines];
  size_t next;  // where the following record begins
};

// A subject or author line as the rows show it: encoded words and other charsets decoded to
// UTF-8 by the reader's decoder.
std::string Shown(std::string_view line) {
  std::string decoded;
  return std::string(HeaderTextForDisplay(line, &decoded));
}

// Where the first `characters` characters of the UTF-8 `text` end: a character is a byte that is
// not 10xxxxxx and the continuation bytes after it.
size_t CharactersEnd(const std::string& text, size_t characters) {
  size_t end = 0;
  for (size_t seen = 0; end < text.size(); ++end) {
    const bool starts = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
    if (starts && seen++ == characters) break;
  }
  return end;
}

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

// Following first references, plainly: a record whose first reference is the Message-ID of a
// reply (the first record from `from` on with that well-formed Message-ID, whose own first
// reference is "<...>") takes the thread key that reply leads to, reply by reply. A loop of
// replies starts its thread at its earliest record, which counts as having no references; the
// others lead to its Message-ID. Each record's chain is walked afresh.
bool WellFormed(std::string_view id) {
  return id.size() >= 2 && id[0] == '<' && id.find('>') == id.size() - 1;
}

bool FollowsOn(const std::string& reference) {
  return reference.size() >= 2 && reference[0] == '<' && reference.back() == '>';
}

struct Follower {
  const char* area;
  const std::vector<Record>& records;
  size_t from;

  std::string FirstOf(size_t i) const {
    return FirstReferenceOf(Field(area, records[i], kReferences));
  }
  // The record a reply's first reference names when that record is a reply too, or SIZE_MAX.
  size_t NamedReply(const std::string& reference) const {
    if (!FollowsOn(reference)) return SIZE_MAX;
    for (size_t i = from; i < records.size(); ++i) {
      std::string_view id = Field(area, records[i], kMessageID);
      if (WellFormed(id) && id == reference) return FollowsOn(FirstOf(i)) ? i : SIZE_MAX;
    }
    return SIZE_MAX;
  }
  // The first reference record `i` counts with.
  std::string Resolved(size_t i) const {
    std::vector<size_t> path = {i};
    size_t x = i;
    while (true) {
      if (!FollowsOn(FirstOf(x))) return FirstOf(i);
      size_t next = NamedReply(FirstOf(x));
      if (next == SIZE_MAX) return FirstOf(x);
      for (size_t p = 0; p < path.size(); ++p) {
        if (path[p] != next) continue;
        size_t earliest = next;
        for (size_t q = p; q < path.size(); ++q) earliest = std::min(earliest, path[q]);
        return earliest == i ? "0" : std::string(Field(area, records[earliest], kMessageID));
      }
      path.push_back(next);
      x = next;
    }
  }
  // The thread a key leads to.
  std::string Lead(const std::string& key) const {
    size_t named = NamedReply(key);
    if (named == SIZE_MAX) return key;
    std::string resolved = Resolved(named);
    return resolved == "0" ? std::string(Field(area, records[named], kMessageID)) : resolved;
  }
  // The area with the References line of every record whose first reference was followed
  // replaced by the key it leads to; empty when no record's changed.
  std::string Corrected(size_t size) const {
    std::string corrected;
    bool changed = false;
    size_t pos = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      const Record& record = records[i];
      std::string references(Field(area, record, kReferences));
      if (i >= from) {
        std::string resolved = Resolved(i);
        if (resolved != FirstOf(i)) {
          references = resolved;
          changed = true;
        }
      }
      corrected.append(area + pos, record.begin[kReferences] - pos);
      corrected += references;
      pos = record.begin[kReferences] + record.length[kReferences];
    }
    corrected.append(area + pos, size - pos);
    return changed ? corrected : std::string();
  }
};

size_t LeadingRead(const char* area, const std::vector<Record>& records) {
  size_t first = 0;
  while (first < records.size() && !Unread(area, records[first])) ++first;
  return first;
}

ThreadListResult CountThreads(char* area, size_t size, bool unreadOnly, bool noCount);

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
  const std::vector<Record> records = Records(area, size);
  const Follower follower{area, records, unreadOnly ? LeadingRead(area, records) : 0};
  std::string corrected = follower.Corrected(size);
  if (corrected.empty()) return CountThreads(area, size, unreadOnly, noCount);
  std::vector<bool> replaced(records.size());
  for (size_t i = follower.from; i < records.size(); ++i) {
    replaced[i] = follower.Resolved(i) != follower.FirstOf(i);
  }
  const size_t correctedSize = corrected.size();
  corrected.append("\n", 2);
  ThreadListResult result = CountThreads(corrected.data(), correctedSize, unreadOnly, noCount);
  // The counting's blanks go back to the caller's copy, except on the replaced lines.
  const std::vector<Record> counted = Records(corrected.data(), correctedSize);
  for (size_t i = 0; i < records.size(); ++i) {
    area[records[i].begin[kMessageID]] = corrected[counted[i].begin[kMessageID]];
    if (!replaced[i]) area[records[i].begin[kReferences]] = corrected[counted[i].begin[kReferences]];
  }
  return result;
}

namespace {

ThreadListResult CountThreads(char* area, size_t size, bool unreadOnly, bool noCount) {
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
    std::string subject = Shown(Field(area, record, kSubject));
    if (size_t cut = CharactersEnd(subject, 39); cut < subject.size()) {
      subject = subject.substr(0, cut) + ">";
    }
    result.rows.push_back(ThreadRow{subject, std::to_string(count),
                                    Shown(Field(area, record, kAuthor)), std::to_string(k), root});
    result.total += count;
  }
  return result;
}

}  // namespace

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
  const std::vector<Record> records = Records(area, size);
  const Follower follower{area, records, unreadOnly ? LeadingRead(area, records) : 0};
  const std::string thread = follower.Lead(rootID);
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
    const std::string first = static_cast<size_t>(n) >= follower.from
                                  ? FirstReferenceOf(follower.Resolved(n))
                                  : FirstReferenceOf(references);
    const bool member = first == thread || id == thread;
    if (member && (!unreadOnly || Unread(area, record))) {
      std::string marker = id == thread ? ">" : "+";
      if (depth > 1) marker += std::string(depth - 1, ' ') + "+";
      list.rows.push_back(
          ArticleRow{marker, "  " + Shown(Field(area, record, kSubject)) + "     ",
                     Shown(Field(area, record, kAuthor)),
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
