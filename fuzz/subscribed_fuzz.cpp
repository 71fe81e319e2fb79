// The Subscribed file, whatever it holds: the entries read from it and the entry the thread view
// looks up never name a group file outside the data directory, and a new list of subscriptions
// planned over it reads back as that list, keeping no file it drops.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "groups/SubscribedGroups.h"
#include "groups/Subscriptions.h"
#include "index/GroupFileStore.h"

namespace {

constexpr size_t kEntriesLookedUp = 16;
// The main window's buffer for the current group file's name, with its NUL.
constexpr size_t kGroupFileNameCapacity = 40;

// A name that stays in the data directory and fits the main window's buffer.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find_first_of(std::string_view("\0\n", 2)) == std::string_view::npos &&
         name.size() < kGroupFileNameCapacity;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const SubscribedGroups groups(text);
  const std::vector<SubscribedEntry>& entries = groups.Entries();
  FUZZ_CHECK(entries.size() <= size);
  std::vector<std::string> groupLines;
  for (const SubscribedEntry& entry : entries) {
    FUZZ_CHECK(entry.groupLine.size() <= 255 && entry.groupLine.find('\n') == std::string::npos);
    FUZZ_CHECK(entry.groupName == GroupNameOf(entry.groupLine));
    FUZZ_CHECK(entry.fileName.empty() ||
               (GroupFileStore::IsGroupFileName(entry.fileName) && PlainName(entry.fileName)));
    groupLines.push_back(entry.groupLine);
  }

  // The thread view finds a group by its name or, without one, by its position.
  for (size_t i = 0; i <= entries.size() && i < kEntriesLookedUp; ++i) {
    for (bool byName : {true, false}) {
      const std::string name = byName && i < entries.size() ? entries[i].groupName : "";
      if (const SubscribedEntry* found = groups.Find(name, static_cast<int>(i))) {
        FUZZ_CHECK(PlainName(found->fileName));
        FUZZ_CHECK(found->groupName.find_first_of(" \n") == std::string::npos);
        if (!name.empty()) FUZZ_CHECK(found->groupName == name);
        if (name.empty()) FUZZ_CHECK(found == &entries[i]);
      }
    }
  }

  // Saving the same groups again, and the groups in reverse with one left out.
  std::vector<std::string> fewer(groupLines.rbegin(), groupLines.rend());
  if (!fewer.empty()) fewer.pop_back();
  for (const std::vector<std::string>& lines : {groupLines, fewer}) {
    const SubscriptionSave save = PlanSubscriptionSave(text, lines);
    const std::vector<SubscribedEntry> saved = ParseSubscribed(save.text);
    FUZZ_CHECK(saved.size() == lines.size());
    std::set<std::string> names;
    for (size_t i = 0; i < saved.size(); ++i) {
      // A CR at the end of a line is not part of it.
      const std::string& line = lines[i];
      FUZZ_CHECK(line.compare(0, saved[i].groupLine.size(), saved[i].groupLine) == 0 &&
                 line.find_first_not_of('\r', saved[i].groupLine.size()) == std::string::npos);
      FUZZ_CHECK(!saved[i].fileName.empty());
      names.insert(saved[i].fileName);
    }
    for (const std::string& dropped : save.dropped) {
      FUZZ_CHECK(GroupFileStore::IsGroupFileName(dropped) && names.count(dropped) == 0);
    }
  }
  return 0;
}
