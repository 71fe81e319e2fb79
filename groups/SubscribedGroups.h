// The Subscribed file, read in one place: a count line "%u\n", then for each subscribed group
// its group line (the name, a blank and the status character from the group list) and the name
// of its group file ("QX0%u.ngf" for 0 to 9, "QX%u.ngf" from 10), each with LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/AtomicFile.h"

inline constexpr char kSubscribedFileName[] = "Subscribed";
inline constexpr char kSubscribedTempName[] = "TempNGL";

struct SubscribedEntry {
  std::string groupLine;  // as in the file, without LF
  std::string groupName;  // the group line's text before its first blank
  std::string fileName;   // the group file's name; empty when the line names no group file
};

// The lines of a Subscribed file, each without its LF (or CR LF); a last line without LF counts
// too.
std::vector<std::string_view> SubscribedLines(std::string_view text);

// The group name of a group line or a subscribed list row: the text before its first blank.
std::string_view GroupNameOf(std::string_view line);

// The entries of a Subscribed file, at most as many as its count line says (and as it holds).
// Group lines are cut to 255 characters; a file name that cannot be a group file's is taken as
// no file name, so that no Subscribed file can send a fetch elsewhere.
std::vector<SubscribedEntry> ParseSubscribed(std::string_view text);

class SubscribedGroups {
 public:
  explicit SubscribedGroups(std::string_view text) : entries_(ParseSubscribed(text)) {}
  // The Subscribed file of `dataDir`; nothing when it is absent or cannot be read.
  // A Subscribed that is not a plain file (a link, say) is not read; `*read`, when given, says
  // what became of the reading.
  static std::optional<SubscribedGroups> Load(const std::string& dataDir,
                                              DataFileRead* read = nullptr);

  const std::vector<SubscribedEntry>& Entries() const { return entries_; }
  // The first entry of the group named `groupName` (when it is empty: the entry at `position`,
  // from 0); null when there is none or it names no group file.
  const SubscribedEntry* Find(std::string_view groupName, int position) const;

 private:
  std::vector<SubscribedEntry> entries_;
};
