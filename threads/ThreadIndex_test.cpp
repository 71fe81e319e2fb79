// The thread index read in blocks of a few records on a reading thread of its own is the index
// read in one go: the same records, lines, numbers and answers, whatever the blocks' edges and
// the first record indexed.
#include "threads/ThreadIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "index/ArticleLookups.h"
#include "tests/support/GroupFiles.h"
#include "tests/support/RandomGroupFiles.h"
#include "threads/RecordScanner.h"

namespace {

bool SameKey(const ThreadIndex::Key& a, const ThreadIndex::Key& b) {
  return a.text == b.text && a.first == b.first && a.group == b.group && a.whole == b.whole;
}

// Checks everything the thread list asks of the two indexes, record by record in file order,
// counting each thread in both as the list does.
void ExpectSameIndex(ThreadIndex& whole, ThreadIndex& blocks, size_t first, const std::string& at) {
  ASSERT_EQ(whole.RecordCount(), blocks.RecordCount()) << at;
  ASSERT_EQ(whole.StartingRecords(), blocks.StartingRecords()) << at;
  ASSERT_EQ(whole.Followed(), blocks.Followed()) << at;
  for (size_t i = 0; i < whole.RecordCount(); ++i) {
    for (int line = 0; line < kRecordLines; ++line) {
      ASSERT_EQ(whole.FileLine(i, line), blocks.FileLine(i, line)) << at << " record " << i;
    }
    ASSERT_EQ(whole.Unread(i), blocks.Unread(i)) << at << " record " << i;
  }
  for (size_t i = first; i < whole.RecordCount(); ++i) {
    const std::string record = at + " record " + std::to_string(i);
    ASSERT_EQ(whole.Line(i, kReferencesLine), blocks.Line(i, kReferencesLine)) << record;
    const std::string_view references = whole.Line(i, kReferencesLine);
    if (references.empty()) continue;
    const char opening = whole.FirstCharacter(i, kReferencesLine);
    ASSERT_EQ(opening, blocks.FirstCharacter(i, kReferencesLine)) << record;
    ASSERT_EQ(whole.FirstCharacter(i, kMessageIDLine), blocks.FirstCharacter(i, kMessageIDLine))
        << record;
    ThreadIndex::Key a, b;
    if (references.size() == 1 && opening == '0') {
      a = whole.MessageIDKey(i);
      b = blocks.MessageIDKey(i);
    } else if (opening == '<') {
      a = whole.FirstReferenceKey(i);
      b = blocks.FirstReferenceKey(i);
      ASSERT_EQ(whole.KeyHasNoEarlierRecord(a, i), blocks.KeyHasNoEarlierRecord(b, i)) << record;
      ASSERT_EQ(whole.UnreadKeyHasNoEarlierRecord(a, i), blocks.UnreadKeyHasNoEarlierRecord(b, i))
          << record;
    } else {
      continue;
    }
    ASSERT_TRUE(SameKey(a, b)) << record;
    ASSERT_EQ(whole.CountThreadFields(a), blocks.CountThreadFields(b)) << record;
  }
}

TEST(ThreadIndexRead, InBlocksOnAThreadOfItsOwnIsTheIndexReadInOneGo) {
  const ScanLayout kLayouts[] = {{1, 1, 0}, {3, 2, 0}, {7, 4, 0}};
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    // Two random areas end to end, so that bodies meet again across blocks.
    std::string area = RandomRecordArea(random);
    const size_t cut = area.size() - area.size() % 2;
    area = area.substr(0, cut) + RandomRecordArea(random);
    area += std::string("\n", 2);
    const size_t size = area.size() - 2;
    for (size_t first : {size_t{0}, size_t{2}, size_t{9}}) {
      for (const ScanLayout& layout : kLayouts) {
        ThreadIndex whole, blocks;
        ASSERT_TRUE(whole.Build(area.data(), size, first));
        ASSERT_TRUE(blocks.Build(area.data(), size, first, nullptr, &layout));
        ExpectSameIndex(whole, blocks, std::min(first, whole.RecordCount()),
                        "seed " + std::to_string(seed) + " first " + std::to_string(first) +
                            " blocks of " + std::to_string(layout.blockRecords));
      }
    }
  }
}

}  // namespace
