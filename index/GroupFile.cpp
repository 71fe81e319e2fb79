/*
 * Writes records into the text of a group file and reads Message-IDs back out of it. Lines carry
 * no labels: a field is known only by its place after the stamp line, so the order written here
 * must match the line indexes used for reading.
 */
#include "index/GroupFile.h"

#include "index/Miniheader.h"

namespace {

// Calls `visit(lineIndex, begin, end)` for each whole line of the records of `file`.
template <typename Visit>
void ForEachRecordLine(std::string_view file, Visit visit) {
  size_t start = kStampLineBytes;
  size_t index = 0;
  while (start < file.size()) {
    size_t end = file.find('\n', start);
    // A last line without its LF is not visited.
    if (end == std::string_view::npos) break;
    visit(index++, start, end);
    start = end + 1;
  }
}

}  // namespace

bool HasStampLine(std::string_view file) {
  return file.size() >= kStampLineBytes && file[kStampLineBytes - 1] == '\n';
}

// No field may contain an LF, or every later line would shift.
void AppendRecord(std::string* out, const Miniheader& record, bool read) {
  out->append(record.subject).push_back('\n');
  out->append(record.author).push_back('\n');
  out->append(record.date).push_back('\n');
  out->append(record.messageID).push_back('\n');
  out->push_back(read ? kReadFlag : kUnreadFlag);
  out->push_back('\n');
  out->append(record.references).push_back('\n');
}

std::vector<std::string> NewestMessageIDs(std::string_view file, size_t count) {
  std::vector<std::string_view> ids;
  size_t lines = 0;
  ForEachRecordLine(file, [&](size_t index, size_t begin, size_t end) {
    if (index % kRecordLines == kMessageIDLine) ids.push_back(file.substr(begin, end - begin));
    // This is a count: after ten lines, 10 % 6 is 4, above 3, so the second record's Message-ID is
    // removed again.
    lines = index + 1;
  });
  // A Message-ID line without the rest of its record is no record.
  if (lines % kRecordLines > kMessageIDLine) ids.pop_back();
  std::vector<std::string> newest;
  // Records are appended, so walking backwards gives the newest first.
  for (size_t i = ids.size(); i > 0 && newest.size() < count; --i) {
    newest.emplace_back(ids[i - 1]);
  }
  return newest;
}
