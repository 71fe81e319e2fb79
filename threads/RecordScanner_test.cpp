// The first reading of a record area: its blocks hold every complete record once, in order, and
// a scanner left before its end stops its reading thread.
#include "threads/RecordScanner.h"

#include <gtest/gtest.h>

#include <string>

#include "index/ArticleLookups.h"
#include "tests/support/GroupFiles.h"

namespace {

TEST(RecordScanner, BlocksHoldEveryCompleteRecordOnceInOrderWithTheLinesOfThoseFromFirstOn) {
  const std::string whole = GenerateGroupArea(50, 7);
  // The last record torn inside its References line: it is no record.
  const std::string area = whole.substr(0, whole.size() - 3);
  for (const ScanLayout& layout : {ScanLayout{}, ScanLayout{4, 2, 0}, ScanLayout{1, 1, 0}}) {
    RecordScanner scanner(area.data(), area.size(), 10, layout);
    size_t records = 0;
    size_t pos = 0;
    while (const ScannedBlock* block = scanner.Next()) {
      ASSERT_EQ(block->firstRecord, records);
      size_t line = 0;
      for (size_t k = 0; k < block->recordCount; ++k, ++records) {
        const ThreadIndex::Record& r = block->records[k];
        ASSERT_EQ(r.start[0], pos) << "record " << records;
        pos = r.end + 1;
        if (records < 10) continue;
        const ScannedLine& id = block->lines[line++];
        const ScannedLine& references = block->lines[line++];
        ASSERT_TRUE(id.hasBody);
        EXPECT_EQ(area.substr(id.bodyStart - 1, id.bodyLength + 1),
                  area.substr(r.start[kMessageIDLine], r.Length(kMessageIDLine)));
        EXPECT_EQ(id.first, '<');
        EXPECT_EQ(references.first, area[r.start[kReferencesLine]]);
        EXPECT_TRUE(r.wellFormed);
      }
      ASSERT_EQ(line, block->lineCount);
    }
    EXPECT_EQ(records, 49u) << "blocks of " << layout.blockRecords;
  }
}

TEST(RecordScanner, LeftBeforeItsEndItStopsItsThread) {
  const std::string area = GenerateGroupArea(2000, 3);
  for (int taken = 0; taken < 3; ++taken) {
    RecordScanner scanner(area.data(), area.size(), 0, ScanLayout{5, 2, 0});
    for (int i = 0; i < taken; ++i) ASSERT_NE(scanner.Next(), nullptr);
  }  // each scanner is destroyed here, its thread waiting for a free block or reading one
}

}  // namespace
