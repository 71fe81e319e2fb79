// The sent and kept folders of the data directory, opened so that nothing is ever written outside
// it: the folder itself is opened without following a link, and every file in it is made, moved
// in, appended to or replaced relative to that open folder, never through a link planted at a
// name. A link or anything but a directory at "sent" or "kept" is refused with a reason for the
// status panel.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

class ArchiveFolder {
 public:
  // Opens the archive folder `which` (kSentArchive, kKeptArchive) of `dataDirectory`. With
  // `create`, a missing folder is made first (0700).
  ArchiveFolder(const std::string& dataDirectory, int which, bool create);
  ~ArchiveFolder();
  ArchiveFolder(const ArchiveFolder&) = delete;
  ArchiveFolder& operator=(const ArchiveFolder&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The open folder, -1 when it could not be opened.
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  // Why the folder is not open: a line for the status panel (empty when it is open).
  const std::string& Refusal() const { return refusal_; }
  // Whether the folder was simply not there (and not made): no refusal worth a status line.
  bool Missing() const { return missing_; }

  // Moves the file at `from` into the folder under the first name `prefix` followed by a number
  // from 0 that no entry has (a file, a link, anything); an entry there is never replaced, even
  // one that appears while the names are tried. `*name` is the name taken. False, with a reason
  // in `*err` (when not null), when the folder is not open or the move fails.
  bool MoveIn(const std::string& from, std::string_view prefix, std::string* name,
              std::string* err) const;

  // Appends `bytes` as one whole to the plain file `name` of the folder, which must exist (a
  // link, a pipe or anything else there is refused); a write that falls short is taken back.
  bool AppendTo(const char* name, std::string_view bytes, std::string* err) const;

  // Replaces the file `name` of the folder with `bytes` crash-safely: a fresh temporary file of
  // the folder (a name IsReplacementTempName knows, made exclusively, never through a link) is
  // synced and renamed over `name`, and the folder is synced. A link at `name` is replaced, its
  // target untouched.
  bool Replace(const char* name, std::string_view bytes, mode_t mode, std::string* err) const;

 private:
  int fd_ = -1;
  bool missing_ = false;
  std::string path_;
  std::string refusal_;
};
