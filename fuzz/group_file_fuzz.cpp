// A group file from the data directory, whatever it holds: marking it read, and the thread list
// and each thread's article list built from it, in both views, agree row for row with the plain
// builders that walk the file line by line; every row stands for a whole record of the file; and
// its thread index is the same however its records are first read.
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/GroupFileChecks.h"
#include "index/ArticleLookups.h"
#include "tests/support/IndexComparison.h"
#include "tests/support/ReferenceThreads.h"
#include "threads/RecordScanner.h"
#include "threads/ThreadBuilder.h"
#include "threads/ThreadIndex.h"

namespace {

constexpr size_t kStamp = 14;
// Rows whose article lists are built, per view.
constexpr size_t kThreadsOpened = 6;

// The record area of a group file, as the thread view reads it: a file shorter than its stamp
// line counts as a stamp line of LFs. `exact` holds the area and nothing after it, so that a
// read past its end is caught; `padded` ends in the "\n" and NUL the thread view puts after it.
struct AreaCopies {
  explicit AreaCopies(std::string_view file)
      : size(file.size() > kStamp ? file.size() - kStamp : 0),
        exact(new char[std::max<size_t>(size, 1)]),
        padded(new char[size + 2]) {
    if (size > 0) {
      std::memcpy(exact.get(), file.data() + kStamp, size);
      std::memcpy(padded.get(), file.data() + kStamp, size);
    }
    padded[size] = '\n';
    padded[size + 1] = '\0';
  }
  size_t size;
  std::unique_ptr<char[]> exact;
  std::unique_ptr<char[]> padded;
};

size_t RecordCount(const char* area, size_t size) {
  size_t count = 0;
  RecordLines lines;
  for (size_t pos = 0; ReadRecordAt(area, size, pos, &lines); pos = lines.next) ++count;
  return count;
}

bool Inside(std::string_view piece, const char* area, size_t size) {
  return piece.data() >= area && piece.data() + piece.size() <= area + size;
}

void CheckArticleList(std::string_view file, const std::string& rootID, bool unreadOnly) {
  AreaCopies program(file), plain(file);
  std::vector<int32_t> posIndex, plainPosIndex;
  int posEnd = -7, plainPosEnd = -7;
  const ArticleListRows list =
      BuildArticleList(program.exact.get(), program.size, rootID, unreadOnly, &posIndex, &posEnd);
  const reference::ArticleListResult expected = reference::BuildArticleList(
      plain.padded.get(), plain.size, rootID, unreadOnly, &plainPosIndex, &plainPosEnd);

  FUZZ_CHECK(list.articles == expected.articles && list.cutShort == expected.cutShort);
  FUZZ_CHECK(list.rows.size() == static_cast<size_t>(list.articles));
  FUZZ_CHECK(posEnd == plainPosEnd && posEnd == list.articles - 1);
  FUZZ_CHECK(posIndex.size() > static_cast<size_t>(list.articles) && posIndex[list.articles] == 0);
  std::vector<ArticleRowText> shown;
  for (size_t i = 0; i < list.rows.size(); ++i) {
    const ArticleRow& row = list.rows[i];
    FUZZ_CHECK(posIndex[i] == static_cast<int32_t>(row.offset) && posIndex[i] == plainPosIndex[i]);
    RecordLines lines;
    FUZZ_CHECK(ReadRecordAt(program.exact.get(), program.size, row.offset, &lines));
    shown.push_back(RowText(program.exact.get(), program.size, row));
  }
  shown.insert(shown.end(), list.warningRows.begin(), list.warningRows.end());
  FUZZ_CHECK(shown.size() == expected.rows.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    const reference::ArticleRow& want = expected.rows[i];
    FUZZ_CHECK(shown[i].marker == want.marker && shown[i].subject == want.subject &&
               shown[i].author == want.author && shown[i].date == want.date &&
               shown[i].index == want.index);
  }
}

// Builds the thread list of one view, checks it, and returns its rows' record numbers.
std::vector<uint32_t> CheckThreadList(std::string_view file, bool unreadOnly, bool noCount) {
  AreaCopies program(file), plain(file);
  const size_t records = RecordCount(program.exact.get(), program.size);
  const ThreadListRows list =
      ReadThreadList(program.exact.get(), program.size, unreadOnly, noCount);
  const reference::ThreadListResult expected =
      reference::BuildThreadList(plain.padded.get(), plain.size, unreadOnly, noCount);

  FUZZ_CHECK(list.built);
  FUZZ_CHECK(list.total == expected.total && list.rows.size() == expected.rows.size());
  long long total = 0;
  std::vector<uint32_t> opened;
  for (size_t i = 0; i < list.rows.size(); ++i) {
    const ThreadRow& row = list.rows[i];
    FUZZ_CHECK(row.record < records);
    FUZZ_CHECK(opened.empty() || row.record > opened.back());
    // A thread whose key is an empty Message-ID counts no line.
    FUZZ_CHECK(row.count >= 0 && (!noCount || row.count == 1));
    // The row's texts lie in the area, where the window's items read them from the file.
    FUZZ_CHECK(Inside(row.subject, program.exact.get(), program.size) &&
               Inside(row.author, program.exact.get(), program.size));
    total += row.count;
    opened.push_back(row.record);

    const ThreadRowText shown = RowText(row);
    const reference::ThreadRow& want = expected.rows[i];
    // At most 39 characters and ">", cut between characters.
    size_t characters = 0;
    for (char c : shown.subject) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    FUZZ_CHECK(characters <= kShownSubjectLength + 1);
    FUZZ_CHECK(g_utf8_validate(shown.subject.data(), static_cast<gssize>(shown.subject.size()),
                               nullptr));
    FUZZ_CHECK(shown.subject == want.subject && shown.count == want.count &&
               shown.author == want.author && shown.index == want.index && shown.root == want.root);
  }
  FUZZ_CHECK(total == list.total);
  return opened;
}

// The index read in blocks of three records on a reading thread is the index read in one go.
void CheckIndexReadInBlocks(std::string_view file, size_t first) {
  AreaCopies area(file);
  ThreadIndex whole, blocks;
  const ScanLayout layout{3, 2, 0};
  FUZZ_CHECK(whole.Build(area.exact.get(), area.size, first));
  FUZZ_CHECK(blocks.Build(area.exact.get(), area.size, first, nullptr, &layout));
  FUZZ_CHECK(IndexDifference(whole, blocks, first).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);

  for (bool unreadOnly : {false, true}) {
    for (bool noCount : {false, true}) {
      std::vector<uint32_t> opened = CheckThreadList(file, unreadOnly, noCount);
      if (noCount) continue;
      // Opening a row: its record's keys, then the article list of its thread.
      AreaCopies area(file);
      for (size_t i = 0; i < opened.size() && i < kThreadsOpened; ++i) {
        std::string key, id, plainKey, plainID;
        const int row = static_cast<int>(opened[i]);
        const bool found =
            FindSelectedRecordKeys(area.exact.get(), area.size, row, kThreadIDCapacity, &key, &id);
        const bool plainFound =
            reference::SelectedRecordKeys(area.padded.get(), area.size, row, &plainKey, &plainID);
        FUZZ_CHECK(found == plainFound && key == plainKey && id == plainID);
        FUZZ_CHECK(found || area.size <= 11);
        if (found) CheckArticleList(file, key, unreadOnly);
      }
    }
  }

  for (size_t first : {size_t{0}, size_t{2}}) CheckIndexReadInBlocks(file, first);

  // Marked read, the file lists nothing in the unread view.
  std::string marked = file;
  MarkAllReadChecked(&marked);
  FUZZ_CHECK(CheckThreadList(marked, true, false).empty());
  return 0;
}
