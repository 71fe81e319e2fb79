// The two lists of the main window's thread list, built from a group file's record area: one row
// per thread (subject, count, author), and one row per article of one thread (depth marker,
// subject, author, date). Plain code; the main window turns the rows into list items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Subjects longer than this are cut in the thread list and end in ">".
constexpr size_t kShownSubjectLength = 39;
// Capacity of the main window's ThreadRootID and SelectedMessageID, with the NUL.
constexpr size_t kThreadIDCapacity = 256;

// A row of the thread list as the list item shows it.
struct ThreadRowText {
  std::string subject;
  std::string count;
  std::string author;
  std::string index;
  bool root = false;
  bool operator==(const ThreadRowText&) const = default;
};

// A row of the thread list: the record that opens it, and its subject and author as the file
// holds them (not yet cut), where they lie in the area it was built from.
struct ThreadRow {
  uint32_t record;
  int count;
  bool root;
  std::string_view subject;
  std::string_view author;
};

struct ThreadListRows {
  std::vector<ThreadRow> rows;
  long long total = 0;  // the articles counted in all rows
  bool built = false;   // false when the area could not be indexed (too large)
};

class AreaPages;

// A subject line as the thread list shows it: its encoded words decoded (the group file keeps
// the server's bytes), then cut after its 39th character and ">" appended when longer, never
// inside a character.
std::string ShownSubject(std::string_view subject);
// An author line as both lists show it: its encoded words decoded.
std::string ShownAuthor(std::string_view author);
// The bytes of the first `characters` characters of the UTF-8 `text` (all of it when shorter):
// where a decoded subject is cut, never inside a character.
size_t Utf8PrefixLength(std::string_view text, size_t characters);
// The strings a row's item shows; the main window's items make theirs with it.
ThreadRowText RowText(const ThreadRow& row);

// Builds the thread list over `area` (the group file after its stamp line), leaving the area as
// it is (the counting keeps its blanks to itself). `unreadOnly` lists unread articles only;
// `noCount` skips counting (every row counts 1). A first reference that names a reply counts
// with the thread key it leads to (see CutReferences). The rows' texts lie in the area, which must
// outlive them. The area is read in passes from front to back, which tell `pages` where they are
// (see AreaPages).
ThreadListRows ReadThreadList(const char* area, size_t size, bool unreadOnly, bool noCount,
                              AreaPages* pages = nullptr);

// How ReadThreadListInBatches hands the rows over: in batches of `batchRows`, an area of
// `threadFromBytes` or more being listed on a thread of its own.
struct RowBatchLayout {
  size_t batchRows = 4096;
  size_t threadFromBytes = size_t{4} << 20;
};
// ReadThreadList for a caller that makes something of each row: `take` is called on the calling
// thread with the rows in order, a batch at a time. A big area is indexed and listed on a thread
// of its own meanwhile, so that the first rows are taken while the rest are still being found; a
// small one is listed on the calling thread and taken in one batch. The list returned has the
// total and built of ReadThreadList and no rows. What `take` throws is thrown again once the
// listing has ended.
ThreadListRows ReadThreadListInBatches(const char* area, size_t size, bool unreadOnly, bool noCount,
                                       AreaPages* pages,
                                       const std::function<void(std::vector<ThreadRow>&)>& take,
                                       const RowBatchLayout& layout = {});

// A row of the article list of one thread as the list item shows it.
struct ArticleRowText {
  std::string marker;
  std::string subject;
  std::string author;
  std::string date;
  std::string index;
  bool operator==(const ArticleRowText&) const = default;
};

// A row of the article list: the record it stands for, at `offset` in the record area.
struct ArticleRow {
  uint32_t offset;
  uint32_t record;
  int depth;      // the number of ">" in its References line
  bool starting;  // its Message-ID is the thread's key: the thread's starting article
};

struct ArticleListRows {
  std::vector<ArticleRow> rows;
  std::vector<ArticleRowText> warningRows;  // the two rows that end a list cut short
  int articles = 0;
  bool cutShort = false;  // a record at the end of the file was incomplete
};

// The strings of a row as its item shows them: the depth marker, "  %s     " with the subject,
// the author (both decoded as ShownAuthor decodes), "  [%s]" with the date, and the record
// index. The second form fills `text` in place and is false when no record starts at the row's
// offset.
ArticleRowText RowText(const char* area, size_t size, const ArticleRow& row);
bool RowText(const char* area, size_t size, const ArticleRow& row, ArticleRowText* text);

// Lists the articles whose thread key (first references followed as the thread list follows
// them) or Message-ID is the thread `rootID` leads to, unread ones only when
// `unreadOnly` is set, and fills `posIndex` (grown as needed) with each article row's record
// offset from the start of the area, the entry after the last row 0, and `posEnd` with the last
// row's index.
ArticleListRows BuildArticleList(const char* area, size_t size, std::string_view rootID,
                                 bool unreadOnly, std::vector<int32_t>* posIndex, int* posEnd);

// The two rows that end a list cut short at `visited` bytes of a `size`-byte area.
void AppendCutShortRows(size_t visited, size_t size, std::vector<ArticleRowText>* rows);
// The depth marker of an article: ">" for the starting article, "+" for others, followed for
// depth > 1 by depth - 1 blanks and "+".
std::string DepthMarker(bool startingArticle, int depth);
