/*
 * Compares two thread indexes and names the first difference found. Plain contents come first, for
 * all records: counts, starting records, file lines and read flags. Then, from `first` on, each
 * record's References line decides which key is built, and the lookups and thread counts for that
 * key are compared.
 */
#include "tests/support/IndexComparison.h"

#include <algorithm>
#include <string_view>

#include "index/ArticleLookups.h"
#include "index/GroupFile.h"
#include "threads/ThreadIndex.h"

namespace {

// Whether the References line of `record` was followed to another key: the lookups then see a
// line of the index's own rather than the file's.
bool Followed(const ThreadIndex& index, size_t record) {
  // Compares addresses, not text, so a replaced line is noticed even where it reads the same.
  return index.Line(record, kReferencesLine).data() !=
         index.FileLine(record, kReferencesLine).data();
}

bool SameKey(const ThreadIndex::Key& a, const ThreadIndex::Key& b) {
  return a.text == b.text && a.first == b.first && a.group == b.group && a.whole == b.whole;
}

}  // namespace

std::string IndexDifference(ThreadIndex& a, ThreadIndex& b, size_t first) {
  // Must come first, since the loops below use a's count to index both.
  if (a.RecordCount() != b.RecordCount()) return "record counts";
  if (a.StartingRecords() != b.StartingRecords()) return "starting records";
  for (size_t i = 0; i < a.RecordCount(); ++i) {
    const std::string record = "record " + std::to_string(i);
    for (int line = 0; line < kRecordLines; ++line) {
      if (a.FileLine(i, line) != b.FileLine(i, line)) return record + " line";
    }
    if (a.Unread(i) != b.Unread(i)) return record + " read flag";
    if (Followed(a, i) != Followed(b, i)) return record + " followed reference";
  }
  // The file lines were compared for every record above; a `first` at or past the end leaves it at
  // that.
  for (size_t i = std::min(first, a.RecordCount()); i < a.RecordCount(); ++i) {
    const std::string record = "record " + std::to_string(i);
    if (a.Line(i, kReferencesLine) != b.Line(i, kReferencesLine)) return record + " references";
    const std::string_view references = a.Line(i, kReferencesLine);
    if (references.empty()) continue;
    const char opening = a.FirstCharacter(i, kReferencesLine);
    if (opening != b.FirstCharacter(i, kReferencesLine) ||
        a.FirstCharacter(i, kMessageIDLine) != b.FirstCharacter(i, kMessageIDLine)) {
      return record + " first characters";
    }
    ThreadIndex::Key keyA, keyB;
    // A lone "0" marks a record without references, whose key comes from its own Message-ID. A
    // line such as "<big@thread>" gives the key of its first reference, and only then are earlier
    // records asked about. Any other text gives no key and is passed over.
    if (references.size() == 1 && opening == '0') {
      keyA = a.MessageIDKey(i);
      keyB = b.MessageIDKey(i);
    } else if (opening == '<') {
      keyA = a.FirstReferenceKey(i);
      keyB = b.FirstReferenceKey(i);
      if (a.KeyHasNoEarlierRecord(keyA, i) != b.KeyHasNoEarlierRecord(keyB, i) ||
          a.UnreadKeyHasNoEarlierRecord(keyA, i) != b.UnreadKeyHasNoEarlierRecord(keyB, i)) {
        return record + " earlier records";
      }
    } else {
      continue;
    }
    if (!SameKey(keyA, keyB)) return record + " key";
    // Reached only with equal keys, so a difference here lies in the counting and not in what was
    // counted.
    if (a.CountThreadFields(keyA) != b.CountThreadFields(keyB)) return record + " count";
  }
  return "";
}
