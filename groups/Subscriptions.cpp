#include "groups/Subscriptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "index/GroupFileStore.h"
#include "platform/storage/AtomicFile.h"

namespace {

constexpr size_t kMaxSubscribedBytes = size_t{16} << 20;

}  // namespace

std::string GroupFileName(unsigned number) {
  char name[32];
  std::snprintf(name, sizeof name, number < 10 ? "QX0%u.ngf" : "QX%u.ngf", number);
  return name;
}

SubscriptionSave PlanSubscriptionSave(std::string_view oldText,
                                      const std::vector<std::string>& groupLines,
                                      const std::function<bool(const std::string&)>& fileTaken) {
  std::vector<SubscribedEntry> old = ParseSubscribed(oldText);
  // Every file name of the old file stays taken while new names are given, kept or not.
  std::set<std::string> oldNames;
  {
    std::vector<std::string_view> lines = SubscribedLines(oldText);
    for (size_t i = 2; i < lines.size(); i += 2) oldNames.emplace(lines[i]);
  }
  std::vector<bool> kept(old.size(), false);
  SubscriptionSave save;
  save.text = std::to_string(groupLines.size()) + "\n";
  unsigned next = 0;
  for (const std::string& line : groupLines) {
    save.text += line + "\n";
    std::string fileName;
    for (size_t i = 0; i < old.size(); ++i) {
      // One old entry serves one new one: a group listed twice gets a file of its own.
      if (!kept[i] && old[i].groupLine == line && !old[i].fileName.empty()) {
        kept[i] = true;
        fileName = old[i].fileName;
        break;
      }
    }
    if (fileName.empty()) {
      while (oldNames.count(GroupFileName(next)) > 0 || (fileTaken && fileTaken(GroupFileName(next)))) {
        ++next;
      }
      fileName = GroupFileName(next);
    }
    save.text += fileName + "\n";
    ++next;
  }
  std::set<std::string> keptNames;
  for (size_t i = 0; i < old.size(); ++i) {
    if (kept[i]) keptNames.insert(old[i].fileName);
  }
  for (size_t i = 0; i < old.size(); ++i) {
    // A damaged file may name one group file twice; the one that stays is not deleted.
    if (!kept[i] && !old[i].fileName.empty() && keptNames.count(old[i].fileName) == 0) {
      save.dropped.push_back(old[i].fileName);
    }
  }
  return save;
}

bool SaveSubscriptions(const std::string& dataDir, const std::vector<std::string>& groupLines) {
  const std::string subscribed = dataDir + "/" + kSubscribedFileName;
  std::string oldText;
  // Only a plain file is replaced: a link or a pipe under the name is left as it is.
  if (ReadDataFile(subscribed, kMaxSubscribedBytes, &oldText) != DataFileRead::kRead) return false;
  // A file left behind (one that could not be deleted, say) would hand its records to a new group.
  SubscriptionSave save = PlanSubscriptionSave(oldText, groupLines, [&](const std::string& name) {
    struct stat info;
    return lstat((dataDir + "/" + name).c_str(), &info) == 0;
  });

  const std::string temp = dataDir + "/" + kSubscribedTempName;
  // A fresh file of our own: never through a link planted under the temporary name.
  unlink(temp.c_str());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < save.text.size()) {
    ssize_t wrote = write(fd, save.text.data() + done, save.text.size() - done);
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  bool written = done == save.text.size() && fsync(fd) == 0;
  close(fd);
  if (!written) {
    unlink(temp.c_str());
    return false;
  }
  for (const std::string& name : save.dropped) {
    unlink((dataDir + "/" + name).c_str());
    unlink((dataDir + "/" + GroupFileStore::NewestFileName(name)).c_str());
  }
  return rename(temp.c_str(), subscribed.c_str()) == 0;
}

SubscribedItemText ItemTextForGroupLine(std::string_view groupLine) {
  struct Ending {
    const char* suffix;
    const char* marker;
  };
  static constexpr Ending kEndings[] = {{" y", " "}, {" n", "*"}, {" m", "m"}};
  for (const Ending& ending : kEndings) {
    std::string_view suffix(ending.suffix);
    if (groupLine.size() >= suffix.size() &&
        groupLine.substr(groupLine.size() - suffix.size()) == suffix) {
      return {std::string(groupLine.substr(0, groupLine.size() - 1)), ending.marker};
    }
  }
  return {std::string(groupLine), " "};
}
