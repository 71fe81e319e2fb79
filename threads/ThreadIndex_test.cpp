// The thread index read in blocks of a few records on a reading thread of its own is the index
// read in one go: the same records, lines, numbers and answers, whatever the blocks' edges and
// the first record indexed.
#include "threads/ThreadIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/IndexComparison.h"
#include "tests/support/RandomGroupFiles.h"
#include "threads/RecordScanner.h"

namespace {

TEST(ThreadIndexRead, InBlocksOnAThreadOfItsOwnIsTheIndexReadInOneGo) {
  const ScanLayout kLayouts[] = {{1, 1, 0}, {3, 2, 0}, {7, 4, 0}};
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    // Two random areas end to end, so that bodies meet again across blocks.
    std::string area = RandomRecordArea(random);
    area += RandomRecordArea(random) + std::string("\n", 2);
    const size_t size = area.size() - 2;
    for (size_t first : {size_t{0}, size_t{2}, size_t{9}}) {
      for (const ScanLayout& layout : kLayouts) {
        ThreadIndex whole, blocks;
        ASSERT_TRUE(whole.Build(area.data(), size, first));
        ASSERT_TRUE(blocks.Build(area.data(), size, first, nullptr, &layout));
        ASSERT_EQ(IndexDifference(whole, blocks, first), "")
            << "seed " << seed << " first " << first << " blocks of " << layout.blockRecords;
      }
    }
  }
}

}  // namespace
