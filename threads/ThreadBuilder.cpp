// The thread list visits the records in file order. A record opens a row when it has no
// references (it starts a thread), or when its first reference begins with "<" and no record
// holds that Message-ID and no earlier record refers to it first (the thread's starting article
// is not in the file). Counting a thread blanks the lines it counts, so that the later records of
// a counted thread open no row of their own. ThreadIndex answers these lookups from one index.
#include "threads/ThreadBuilder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "index/AreaPages.h"
#include "index/ArticleLookups.h"
#include "reader/MimeText.h"
#include "threads/RowBatches.h"
#include "threads/ThreadIndex.h"
#include "threads/ThreadMembers.h"

std::string ShownSubject(std::string_view subject) {
  std::string decoded;
  const std::string_view text = HeaderTextForDisplay(subject, &decoded);
  const size_t keep = Utf8PrefixLength(text, kShownSubjectLength);
  std::string shown(text.substr(0, keep));
  if (keep < text.size()) shown += '>';
  return shown;
}

std::string ShownAuthor(std::string_view author) {
  std::string decoded;
  return std::string(HeaderTextForDisplay(author, &decoded));
}

size_t Utf8PrefixLength(std::string_view text, size_t characters) {
  if (text.size() <= characters) return text.size();  // no character is shorter than a byte
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Every byte that is not a continuation byte (10xxxxxx) begins a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == characters) return i;
  }
  return text.size();
}

ThreadRowText RowText(const ThreadRow& row) {
  return ThreadRowText{ShownSubject(row.subject), std::to_string(row.count),
                       ShownAuthor(row.author), std::to_string(row.record), row.root};
}

namespace {

// Where the listing's rows go: into the list's rows, handed on to `batches` (when set) each time
// they are `batchRows` rows.
struct RowOutput {
  RowBatches* batches = nullptr;
  size_t batchRows = 0;
};

// The rows of the thread list, in file order, their texts still in the area.
void ListThreads(ThreadIndex& index, size_t firstRecord, bool unreadOnly, bool noCount,
                 const RowOutput& output, ThreadListRows* list) {
  // Most rows are threads' starting articles; a quarter more leaves room for threads whose
  // starter is gone.
  list->rows.reserve(output.batches != nullptr
                         ? output.batchRows
                         : index.StartingRecords() + index.StartingRecords() / 4 + 16);

  for (size_t i = firstRecord; i < index.RecordCount(); ++i) {
    if (unreadOnly && !index.Unread(i)) continue;
    // The References line as counted so far: blanking changes only its first character.
    const size_t referencesLength = index.Line(i, kReferencesLine).size();
    if (referencesLength == 0) continue;
    const char opening = index.FirstCharacter(i, kReferencesLine);
    const bool root = referencesLength == 1 && opening == '0';
    int count = 1;
    ThreadIndex::Key key;
    if (root) {
      key = index.MessageIDKey(i);
    } else if (opening == '<') {
      key = index.FirstReferenceKey(i);
      bool opens = unreadOnly ? index.UnreadKeyHasNoEarlierRecord(key, i)
                              : index.KeyHasNoEarlierRecord(key, i);
      if (!opens) continue;
    } else {
      continue;
    }
    if (!noCount) {
      count = unreadOnly ? index.CountUnreadThreadRecords(key) : index.CountThreadFields(key);
    }
    list->rows.push_back(ThreadRow{static_cast<uint32_t>(i), count, root,
                                   index.Line(i, kSubjectLine), index.Line(i, kAuthorLine)});
    list->total += count;
    if (output.batches != nullptr && list->rows.size() >= output.batchRows) {
      output.batches->Put(std::exchange(list->rows, {}));
      list->rows.reserve(output.batchRows);
    }
  }
}

// The thread list over `area`.
ThreadListRows ThreadListOver(const char* area, size_t size, bool unreadOnly, bool noCount,
                              AreaPages* pages, const RowOutput& output = {}) {
  ThreadListRows list;
  // Find the first record to list before indexing, so that the read records in front of it
  // (most of a group that has been read) are not indexed at all.
  size_t firstRecord = 0;
  if (unreadOnly) {
    RecordLines lines;
    size_t pos = 0;
    while (ReadRecordAt(area, size, pos, &lines) && !IsUnread(lines.Line(area, kReadFlagLine))) {
      pages->Reached(pos);
      pos = lines.next;
      ++firstRecord;
    }
    pages->StartPass();
  }
  {
    ThreadIndex index;
    if (!index.Build(area, size, firstRecord, pages)) return list;
    list.built = true;
    ListThreads(index, firstRecord, unreadOnly, noCount, output, &list);
  }
  return list;
}

}  // namespace

ThreadListRows ReadThreadList(const char* area, size_t size, bool unreadOnly, bool noCount,
                              AreaPages* pages) {
  AreaPages noPages;
  return ThreadListOver(area, size, unreadOnly, noCount, pages != nullptr ? pages : &noPages);
}

ThreadListRows ReadThreadListInBatches(const char* area, size_t size, bool unreadOnly, bool noCount,
                                       AreaPages* pages,
                                       const std::function<void(std::vector<ThreadRow>&)>& take,
                                       const RowBatchLayout& layout) {
  ThreadListRows list;
  if (size >= layout.threadFromBytes) {
    AreaPages noPages;
    AreaPages* passPages = pages != nullptr ? pages : &noPages;
    RowBatches batches;
    std::exception_ptr failure;
    std::thread lister;
    try {
      lister = std::thread([&] {
        try {
          list = ThreadListOver(area, size, unreadOnly, noCount, passPages,
                                RowOutput{&batches, std::max<size_t>(1, layout.batchRows)});
          if (!list.rows.empty()) batches.Put(std::move(list.rows));
        } catch (...) {
          failure = std::current_exception();
        }
        batches.End();
      });
    } catch (const std::system_error&) {
      // No thread to be had: listed below on this one.
    }
    if (lister.joinable()) {
      // Whatever `take` does, the lister is waited for: it ends on its own.
      std::exception_ptr taking;
      std::vector<ThreadRow> batch;
      while (batches.Take(&batch)) {
        if (taking) continue;
        try {
          take(batch);
        } catch (...) {
          taking = std::current_exception();
        }
      }
      lister.join();
      if (failure) std::rethrow_exception(failure);
      if (taking) std::rethrow_exception(taking);
      list.rows.clear();
      return list;
    }
  }
  list = ReadThreadList(area, size, unreadOnly, noCount, pages);
  if (!list.rows.empty()) take(list.rows);
  list.rows.clear();
  return list;
}

ArticleRowText RowText(const char* area, size_t size, const ArticleRow& row) {
  ArticleRowText text;
  RowText(area, size, row, &text);
  return text;
}

bool RowText(const char* area, size_t size, const ArticleRow& row, ArticleRowText* text) {
  RecordLines lines;
  if (!ReadRecordAt(area, size, row.offset, &lines)) {
    *text = ArticleRowText{};
    return false;
  }
  std::string decoded;
  text->marker = DepthMarker(row.starting, row.depth);
  text->subject.assign("  ")
      .append(HeaderTextForDisplay(lines.Line(area, kSubjectLine), &decoded))
      .append("     ");
  text->author = HeaderTextForDisplay(lines.Line(area, kAuthorLine), &decoded);
  text->date.assign("  [").append(lines.Line(area, kDateLine)).append("]");
  text->index = std::to_string(row.record);
  return true;
}

std::string DepthMarker(bool startingArticle, int depth) {
  std::string marker = startingArticle ? ">" : "+";
  if (depth > 1) {
    marker.append(static_cast<size_t>(depth - 1), ' ');
    marker += '+';
  }
  return marker;
}

void AppendCutShortRows(size_t visited, size_t size, std::vector<ArticleRowText>* rows) {
  const size_t left = size - visited;
  const int percent = size == 0 ? 0 : static_cast<int>(visited * 100 / size);
  char reached[64];
  std::snprintf(reached, sizeof reached, " %i%% %lld", percent, static_cast<long long>(left) - 1);
  rows->push_back(ArticleRowText{" ", " ", " ", " ", " "});
  rows->push_back(ArticleRowText{"Warning:", "News list creation exited early @ *around*", reached,
                                 " bytes remaining.", " "});
}

ArticleListRows BuildArticleList(const char* area, size_t size, std::string_view rootID,
                                 bool unreadOnly, std::vector<int32_t>* posIndex, int* posEnd) {
  ArticleListRows list;
  ThreadMembers members(area, rootID, unreadOnly);
  size_t pos = 0;
  RecordLines lines;
  while (size - pos > 1) {
    // Offsets beyond what the reader's table holds cannot be listed.
    if (!ReadRecordAt(area, size, pos, &lines) || pos > static_cast<size_t>(INT32_MAX)) break;
    members.Visit(pos, lines);
    pos = lines.next;
  }
  list.rows = members.Rows(size);
  list.articles = static_cast<int>(list.rows.size());
  if (posIndex->size() <= list.rows.size()) {
    posIndex->resize(
        std::max<size_t>(posIndex->size() * 2, std::max<size_t>(6000, list.rows.size() + 1)));
  }
  for (size_t i = 0; i < list.rows.size(); ++i) {
    (*posIndex)[i] = static_cast<int32_t>(list.rows[i].offset);
  }
  (*posIndex)[list.articles] = 0;
  *posEnd = list.articles - 1;
  if (size - pos > 1) {
    list.cutShort = true;
    AppendCutShortRows(pos, size, &list.warningRows);
  }
  return list;
}
