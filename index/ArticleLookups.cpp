/*
 * Walks a record area record by record with ReadRecordAt and compares Message-ID and References
 * lines with a thread key. The counting functions write to the area: a line they blank no longer
 * matches in later counts or in the searches for an earlier record. Whether a record opens a row
 * must therefore be asked before its thread is counted, as afterwards the holders of the key can
 * no longer be found. FindSelectedRecordKeys only reads, and walks from the front to the wanted
 * row.
 */
#include "index/ArticleLookups.h"

#include <cstring>

namespace {

// The counting searches compare the tenth character first (Message-IDs of one server share their
// first characters), or the key's last one when it is shorter.
size_t CountProbe(std::string_view key) { return key.size() < 10 ? key.size() - 1 : 9; }
// The searches for an earlier record compare the character after the "<" first.
constexpr size_t kFirstProbe = 1;

// Overwrites one byte in place, so all offsets stay valid. The line must not be empty, or its LF
// would go and two lines would merge; callers blank only after a non-empty key has matched.
void Blank(char* area, const RecordLines& record, int line) { area[record.start[line]] = ' '; }

}  // namespace

// On false `out` may be partly filled. In the 13 bytes "s\na\nd\n<m>\n1\n0" the last line starts
// at 12 with length 1, and `next` becomes 13, which ends the walk.
bool ReadRecordAt(const char* area, size_t size, size_t pos, RecordLines* out) {
  for (int line = 0; line < kRecordLines; ++line) {
    if (pos >= size) return false;
    out->start[line] = pos;
    const void* lf = std::memchr(area + pos, '\n', size - pos);
    size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - area) : size;
    out->length[line] = end - pos;
    pos = lf ? end + 1 : size;
  }
  out->next = pos;
  return true;
}

std::string_view FirstReference(std::string_view references) {
  size_t close = references.find('>');
  return close == std::string_view::npos ? references : references.substr(0, close + 1);
}

std::string_view ThreadKey(std::string_view messageID, std::string_view references) {
  std::string_view first = FirstReference(references);
  return first == "0" ? messageID : first;
}

bool FieldBeginsWith(std::string_view line, std::string_view key, size_t probe) {
  if (key.empty() || line.size() < key.size()) return false;
  // The probe is within the line too, because the line is at least as long as the key. A probe
  // beyond a very short key is skipped.
  if (probe < key.size() && line[probe] != key[probe]) return false;
  return std::memcmp(line.data(), key.data(), key.size()) == 0;
}

int CountThreadFields(std::string_view key, char* area, size_t size) {
  if (key.empty()) return 0;
  // Needs the empty key turned away first, since CountProbe subtracts one from the length. "<a@x>"
  // is probed at index 4.
  const size_t probe = CountProbe(key);
  int count = 0;
  RecordLines record;
  for (size_t pos = 0; ReadRecordAt(area, size, pos, &record); pos = record.next) {
    if (FieldBeginsWith(record.Line(area, kMessageIDLine), key, probe)) {
      Blank(area, record, kMessageIDLine);
      ++count;
    }
    // Tested apart from the Message-ID, so one record matching in both lines adds two here;
    // CountUnreadThreadRecords adds one.
    if (FieldBeginsWith(record.Line(area, kReferencesLine), key, probe)) {
      Blank(area, record, kReferencesLine);
      ++count;
    }
  }
  return count;
}

// `from` must be the start of a record, because lines are told apart only by counting from there.
int CountUnreadThreadRecords(std::string_view key, char* area, size_t size, size_t from) {
  if (key.empty()) return 0;
  const size_t probe = CountProbe(key);
  int count = 0;
  RecordLines record;
  for (size_t pos = from; ReadRecordAt(area, size, pos, &record); pos = record.next) {
    bool matched = false;
    if (FieldBeginsWith(record.Line(area, kMessageIDLine), key, probe)) {
      Blank(area, record, kMessageIDLine);
      matched = true;
    }
    if (IsUnread(record.Line(area, kReadFlagLine))) {
      if (FieldBeginsWith(record.Line(area, kReferencesLine), key, probe)) {
        Blank(area, record, kReferencesLine);
        matched = true;
      }
      if (matched) ++count;
    }
  }
  return count;
}

// The first walk covers the whole area, so a starting article after `current`, or at `current`
// itself, also gives false. The second stops before `current`, whose own References must not count
// against it.
bool KeyHasNoEarlierRecord(std::string_view key, const char* area, size_t size, size_t current) {
  RecordLines record;
  for (size_t pos = 0; ReadRecordAt(area, size, pos, &record); pos = record.next) {
    if (FieldBeginsWith(record.Line(area, kMessageIDLine), key, kFirstProbe)) return false;
  }
  for (size_t pos = 0; pos < current && ReadRecordAt(area, size, pos, &record); pos = record.next) {
    if (FieldBeginsWith(record.Line(area, kReferencesLine), key, kFirstProbe)) return false;
  }
  return true;
}

bool UnreadKeyHasNoEarlierRecord(std::string_view key, const char* area, size_t size, size_t from,
                                 size_t current) {
  RecordLines record;
  for (size_t pos = from; ReadRecordAt(area, size, pos, &record); pos = record.next) {
    if (FieldBeginsWith(record.Line(area, kMessageIDLine), key, kFirstProbe)) {
      // An unread starting article opens its own row; a read one leaves the choice to the
      // replies.
      if (IsUnread(record.Line(area, kReadFlagLine))) return false;
      // Only the first record with this Message-ID is asked for its read flag.
      break;
    }
  }
  for (size_t pos = from; pos < current && ReadRecordAt(area, size, pos, &record);
       pos = record.next) {
    if (IsUnread(record.Line(area, kReadFlagLine)) &&
        FieldBeginsWith(record.Line(area, kReferencesLine), key, kFirstProbe)) {
      return false;
    }
  }
  return true;
}

bool FindSelectedRecordKeys(const char* area, size_t size, int selectedRow, size_t capacity,
                            std::string* threadKey, std::string* messageID) {
  threadKey->clear();
  messageID->clear();
  if (area == nullptr || size <= 11 || selectedRow < 0) return false;
  RecordLines record;
  size_t pos = 0;
  for (int skipped = 0; skipped < selectedRow; ++skipped) {
    if (!ReadRecordAt(area, size, pos, &record)) return false;
    pos = record.next;
  }
  if (!ReadRecordAt(area, size, pos, &record)) return false;
  std::string_view id = record.Line(area, kMessageIDLine);
  std::string_view key = ThreadKey(id, record.Line(area, kReferencesLine));
  // A capacity of 256 keeps 255 characters; 0 keeps none instead of wrapping around. The cut comes
  // after the key was taken from the full lines.
  const size_t keep = capacity > 0 ? capacity - 1 : 0;
  threadKey->assign(key.substr(0, keep));
  messageID->assign(id.substr(0, keep));
  return true;
}
