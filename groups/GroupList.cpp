#include "groups/GroupList.h"

#include <algorithm>
#include <unordered_set>

#include <cstdlib>

namespace {

// The last line of `file`, a final LF ignored, and where it starts.
std::string_view LastLine(std::string_view file, size_t* start = nullptr) {
  if (!file.empty() && file.back() == '\n') file.remove_suffix(1);
  size_t lf = file.rfind('\n');
  size_t from = lf == std::string_view::npos ? 0 : lf + 1;
  if (start) *start = from;
  return file.substr(from);
}

}  // namespace

std::optional<std::string> GroupLineFromServerLine(std::string_view line) {
  if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") line.remove_suffix(2);
  // A line the server dot-stuffed starts with one dot more than the group's name.
  if (!line.empty() && line[0] == '.') line.remove_prefix(1);
  // A CR, LF or NUL inside would break the one-group-per-line form of the list files, and a
  // line without a name before its first blank, or without a status after it, is no group.
  if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    return std::nullopt;
  }
  size_t blank = line.find(' ');
  if (blank == std::string_view::npos || blank == 0 || line.back() == ' ') return std::nullopt;
  std::string groupLine(line.substr(0, blank));
  groupLine += ' ';
  groupLine += line.back();
  groupLine += '\n';
  return groupLine;
}

std::string GroupLinesFromAnswer(std::string_view answer, unsigned* count) {
  std::string lines;
  *count = 0;
  while (!answer.empty()) {
    size_t end = answer.find("\r\n");
    std::string_view line = answer.substr(0, end);
    answer = end == std::string_view::npos ? std::string_view() : answer.substr(end + 2);
    if (std::optional<std::string> groupLine = GroupLineFromServerLine(line)) {
      lines += *groupLine;
      ++*count;
    }
  }
  return lines;
}

std::string GroupsListedText(unsigned count) { return std::to_string(count) + " Groups listed."; }

std::optional<unsigned> GroupListCount(std::string_view file) {
  std::string last(LastLine(file));
  if (last.empty() || last[0] < '0' || last[0] > '9') return std::nullopt;
  unsigned long count = std::strtoul(last.c_str(), nullptr, 10);
  return static_cast<unsigned>(count > 0xFFFFFFFFUL ? 0xFFFFFFFFUL : count);
}

bool IsValidGroupList(std::string_view file) {
  if (file.size() <= 20) return false;
  size_t first = file.find('\n');
  if (first == std::string_view::npos) return false;
  size_t second = file.find('\n', first + 1);
  if (second == std::string_view::npos) return false;
  std::string_view line = file.substr(first + 1, second - first - 1);
  if (line.size() < 3 || line[line.size() - 2] != ' ') return false;
  std::string_view name = line.substr(0, line.size() - 2);
  if (name.find(' ') != std::string_view::npos) return false;
  std::optional<unsigned> count = GroupListCount(file);
  return count && *count != 0;
}

namespace {

// The group name of a group line: the text before its first blank.
std::string_view GroupNameOfLine(std::string_view line) { return line.substr(0, line.find(' ')); }

}  // namespace

std::optional<std::string> MergeGroupLists(std::string_view list, std::string_view newLines,
                                           unsigned added, const std::string& stamp) {
  std::optional<unsigned> count = GroupListCount(list);
  if (!count) return std::nullopt;
  size_t trailer = 0;
  LastLine(list, &trailer);
  size_t firstLine = list.find('\n');
  std::string_view oldLines;
  if (firstLine != std::string_view::npos && firstLine + 1 <= trailer) {
    oldLines = list.substr(firstLine + 1, trailer - firstLine - 1);
  }
  // NEWGROUPS names the groups made since a stamp of one-second grain, so a group made in the
  // second of the last list comes again: a group already listed is not listed twice.
  std::unordered_set<std::string_view> listed;
  for (std::string_view rest = oldLines; !rest.empty();) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    listed.insert(GroupNameOfLine(rest.substr(0, end)));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  std::string merged = stamp + "\n";
  merged += oldLines;
  unsigned skipped = 0;
  for (std::string_view rest = newLines; !rest.empty();) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, std::min(end + 1, rest.size()));
    if (listed.insert(GroupNameOfLine(rest.substr(0, end))).second) {
      merged += line;
    } else {
      ++skipped;
    }
    rest.remove_prefix(line.size());
  }
  merged += GroupsListedText(*count + (added > skipped ? added - skipped : 0));
  return merged;
}
