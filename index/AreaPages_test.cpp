// Reading a big mapped group file from front to back holds only a few megabytes of it, and giving
// its pages back never changes a byte of the view, the two after the file included.
#include "index/AreaPages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "index/GroupFileStore.h"
#include "tests/support/ProgramHarness.h"

namespace {

const std::string kStamp = "260101 120000\n";

// The stamp line and records up to exactly `size` bytes.
std::string GroupFileOf(size_t size) {
  std::string file = kStamp;
  for (int n = 1; file.size() < size; ++n) {
    file += "s" + std::to_string(n) + "\na\nd\n<" + std::to_string(n) + "@x>\n1\n0\n";
  }
  file.resize(size);
  return file;
}

// The resident kilobytes of the mapping that holds `address`, from /proc/self/smaps.
long ResidentKiB(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  bool inside = false;
  std::string line;
  while (std::getline(smaps, line)) {
    uintptr_t begin = 0, end = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> begin >> dash >> end && dash == '-' && line.find(':') > 20) {
      inside = begin <= at && at < end;
      continue;
    }
    if (inside && line.rfind("Rss:", 0) == 0) return std::stol(line.substr(4));
  }
  return -1;
}

class AreaPagesTest : public ::testing::Test {
 protected:
  void SetUp() override { mkdir(env_.DataDir().c_str(), 0700); }
  ProgramHarness env_;
  GroupFileStore store_{env_.DataDir()};
};

TEST_F(AreaPagesTest, APassHoldsAFewPiecesOfAMappedFileAndLeavesEveryByte) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // The two bytes after the file fall in a page of their own, or in the file's last page.
  for (size_t size : {(size_t{24} << 20), (size_t{24} << 20) + page / 2}) {
    SCOPED_TRACE(size);
    const std::string file = GroupFileOf(size);
    env_.WriteDataFile("QX00.ngf", file);
    GroupFileView view;
    ASSERT_TRUE(store_.Map("QX00.ngf", &view));
    AreaPages pages = view.Pages();
    const char* area = view.Area();
    size_t lineFeeds = 0;
    long held = 0;
    for (size_t pos = 0; pos < view.AreaSize(); ++pos) {
      if (pos % page == 0) {
        pages.Reached(pos);
        if (pos % (size_t{4} << 20) == 0) held = std::max(held, ResidentKiB(area));
      }
      lineFeeds += area[pos] == '\n';
    }
    EXPECT_GT(lineFeeds, 0u);
    // Without giving back, the mapping would hold all of its 24 MiB.
    EXPECT_LE(held, 4096);
    pages.StartPass();
    EXPECT_LE(ResidentKiB(area), 64);
    // Every byte is the file's again, and the view's own two after it are still there.
    EXPECT_EQ(std::string(area, view.AreaSize()), file.substr(kStamp.size()));
    EXPECT_EQ(area[view.AreaSize()], '\n');
    EXPECT_EQ(area[view.AreaSize() + 1], '\0');
  }
}

// A small file is copied into ordinary memory, which is never given back: giving it back would
// clear it.
TEST_F(AreaPagesTest, ACopiedFileHasNothingToGiveBack) {
  const std::string file = GroupFileOf(900 << 10);
  env_.WriteDataFile("QX00.ngf", file);
  GroupFileView view;
  ASSERT_TRUE(store_.Map("QX00.ngf", &view));
  AreaPages pages = view.Pages();
  for (size_t pos = 0; pos < view.AreaSize(); pos += 4096) pages.Reached(pos);
  pages.StartPass();
  EXPECT_EQ(std::string(view.Area(), view.AreaSize()), file.substr(kStamp.size()));
  EXPECT_EQ(view.Area()[view.AreaSize()], '\n');
}

}  // namespace
