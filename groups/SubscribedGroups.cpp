/*
 * Turns the text of a Subscribed file into entries and finds one by name or position. Load reads
 * the file, and ParseSubscribed splits it with SubscribedLines and pairs the lines after the
 * count. The split lines are views into the caller's text, which has to outlive them, while the
 * entries hold strings of their own.
 */
#include "groups/SubscribedGroups.h"

#include <algorithm>

#include "index/GroupFileStore.h"
#include "nntp/StatusLine.h"
#include "platform/storage/AtomicFile.h"

namespace {

constexpr size_t kGroupLineMax = 255;
// The Subscribed file is small; a larger one is not ours.
constexpr size_t kMaxSubscribedBytes = size_t{16} << 20;

}  // namespace

std::vector<std::string_view> SubscribedLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A file written with CR LF line ends: the CR is no part of a name.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text = text.substr(end + 1);
  }
  return lines;
}

std::string_view GroupNameOf(std::string_view line) { return line.substr(0, line.find(' ')); }

std::vector<SubscribedEntry> ParseSubscribed(std::string_view text) {
  std::vector<SubscribedEntry> entries;
  std::vector<std::string_view> lines = SubscribedLines(text);
  if (lines.empty()) return entries;
  int count = LeadingNumber(std::string(lines[0].substr(0, 24)).c_str());
  for (size_t i = 0; i < static_cast<size_t>(std::max(count, 0)) && 2 * i + 1 < lines.size();
       ++i) {
    SubscribedEntry entry;
    entry.groupLine = lines[2 * i + 1].substr(0, kGroupLineMax);
    entry.groupName = GroupNameOf(entry.groupLine);
    std::string_view file = 2 * i + 2 < lines.size() ? lines[2 * i + 2] : std::string_view();
    if (GroupFileStore::IsGroupFileName(file)) entry.fileName = file;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<SubscribedGroups> SubscribedGroups::Load(const std::string& dataDir,
                                                       DataFileRead* read) {
  std::string text;
  DataFileRead got = ReadDataFile(dataDir + "/" + kSubscribedFileName, kMaxSubscribedBytes, &text);
  if (read != nullptr) *read = got;
  if (got != DataFileRead::kRead) return std::nullopt;
  return SubscribedGroups(text);
}

const SubscribedEntry* SubscribedGroups::Find(std::string_view groupName, int position) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    const SubscribedEntry& entry = entries_[i];
    bool matches = groupName.empty() ? static_cast<int>(i) == position : entry.groupName == groupName;
    // The first match decides: when it names no group file the result is null, even if a later
    // entry of that name has one.
    if (matches) return entry.fileName.empty() ? nullptr : &entry;
  }
  return nullptr;
}
