// The flag scanner over a file handed in pieces of every size: the same records, unread counts
// and marks as a plain walk over the whole file, whatever the cuts; damaged flags left alone.
#include "index/ReadFlagScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/PlainFlags.h"

namespace {

TEST(ReadFlagScannerTest, AnyCutsGiveWhatAPlainWalkGives) {
  std::string longSubject(150, 's');
  const std::vector<std::string> areas = {
      "",
      "a\nb\nc\n<1@x>\n1\n0\n",
      "a\nb\nc\n<1@x>\n1\n0\na\nb\nc\n<2@x>\n0\n0\na\nb\nc\n<3@x>\n1\n<1@x>\n",
      // Damaged flags: a letter, two characters, an empty line; a torn last record.
      "a\nb\nc\n<1@x>\nX\n0\na\nb\nc\n<2@x>\n11\n0\na\nb\nc\n<3@x>\n\n0\na\nb\nc\n<4@x>\n1\n0\n"
      "a\nb\nc\n<5@x>\n1\n<4",
      longSubject + "\nb\nc\n<1@x>\n1\n0\n" + longSubject + "\n\n\n\n1\n\n" + longSubject +
          "\nb\nc\n<3@x>\n1\n0\n",
  };
  for (const std::string& area : areas) {
    const PlainFlags plain = PlainFlagWalk(area);
    for (size_t piece = 1; piece <= area.size() + 1; ++piece) {
      SCOPED_TRACE("pieces of " + std::to_string(piece) + " over " + area);
      ReadFlagScanner counter(14);
      ReadFlagScanner marker(14);
      std::string marked = area;
      std::string written = area;  // what the pieces and the late flags write back
      for (size_t at = 0; at < area.size(); at += piece) {
        const size_t size = std::min(piece, area.size() - at);
        counter.Count(area.data() + at, size);
        marker.MarkRead(marked.data() + at, size);
        for (size_t i = marker.ChangedFrom(); i < marker.ChangedTo(); ++i) {
          written[at + i] = marked[at + i];
        }
        for (uint64_t flag : marker.TakeLateFlags()) written[flag - 14] = '0';
      }
      EXPECT_EQ(counter.Records(), plain.records);
      EXPECT_EQ(counter.Unread(), plain.unread);
      EXPECT_EQ(marker.Unread(), plain.unread);
      EXPECT_EQ(written, plain.marked);
    }
  }
}

}  // namespace
