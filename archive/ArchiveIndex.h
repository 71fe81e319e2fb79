// The two archives of whole articles in the data directory, "sent" (every article posted) and
// "kept" (every article kept from the reader), and the "index" file of each: three lines per
// article file (subject, author, file name), so that the archive views list an archive without
// opening every article.
//
// The index is appended to when an article is filed and replaced whole (temporary file and
// rename) by a rebuild from the article files. Neither the archive directory nor anything in it
// is trusted: the directory is opened without following a link (a link there is refused, see
// archive/ArchiveFolder.h), and an entry is used only when it is a plain file of it, reached
// without following a link.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Archive selectors as the callers pass them: 1 the sent archive, any other value the kept one.
inline constexpr int kSentArchive = 1;
inline constexpr int kKeptArchive = 2;

inline constexpr char kArchiveIndexName[] = "index";
// Subjects, authors and file names of the index are cut to this many bytes.
inline constexpr size_t kArchiveFieldMax = 255;
// An index shorter than this lists nothing.
inline constexpr size_t kArchiveIndexMinBytes = 10;
// At most this much of an article file or an index is read.
inline constexpr size_t kArchiveReadLimit = size_t{64} << 20;

// "sent" for the sent archive, "kept" for any other selector.
const char* ArchiveFolderName(int which);
std::string ArchiveDirectoryPath(const std::string& dataDirectory, int which);

struct ArchiveRecord {
  std::string subject;
  std::string author;
  std::string fileName;
};

// One index record: the three texts with every CR and LF taken out (a line break of its own
// would shift every record after it), each cut to kArchiveFieldMax bytes, each ending in LF.
std::string FormatArchiveRecord(std::string_view subject, std::string_view author,
                                std::string_view fileName);

// The records of an index in file order, up to the first one that lacks any of its three lines.
// An index shorter than kArchiveIndexMinBytes has none.
std::vector<ArchiveRecord> ParseArchiveIndex(std::string_view index);

// Whether `index` lists its records whole: at least kArchiveIndexMinBytes, three lines to every
// record and the last line ended. An empty or cut index is rebuilt before it is listed or added
// to, since a record appended after a cut one would be out of step.
bool IsWholeArchiveIndex(std::string_view index);

// The file name of record `i` (from 0), line 3i + 3 of the index; false when the index has no
// such record or is shorter than kArchiveIndexMinBytes.
bool ArchiveFileNameAt(std::string_view index, size_t i, std::string* name);

// Whether `name` can be an article file of an archive directory: not empty, not "." or "..",
// without "/", NUL, CR or LF, and not the index itself.
bool IsArchiveEntryName(std::string_view name);

// The author an index lists for a From value `value` (the line's last character, a CR or a
// blank, still on it): the name before "<address>", the name in "address (name)", and without
// its double quotes; empty for a bare address.
std::string AuthorFromValue(std::string_view value);

// The subject and author a rebuild lists for an article file: "?" for a missing Subject or From
// line. False when the file is left out (its From or Subject line has no end).
bool ArchiveEntryOf(std::string_view article, std::string* subject, std::string* author);

// One archive directory of the data directory.
class ArchiveStore {
 public:
  ArchiveStore(const std::string& dataDirectory, int which);

  int Which() const { return which_; }
  const std::string& DataDirectory() const { return dataDirectory_; }
  const std::string& Directory() const { return directory_; }
  std::string PathOf(std::string_view name) const { return directory_ + "/" + std::string(name); }

  // Whether the directory holds an index as a plain file.
  bool HasIndex() const;
  // Reads the index whole; false when there is none or it cannot be read.
  bool ReadIndex(std::string* bytes) const;
  // Reads the index for listing: one that is missing, empty or cut (IsWholeArchiveIndex) is
  // rebuilt from the article files first. False when there is still none to read.
  bool ReadListedIndex(std::string* bytes);
  // Reads the article file `name`, a plain file entry of the directory (IsArchiveEntryName, no
  // link, no pipe or device), at most kArchiveReadLimit bytes of it; false otherwise.
  bool ReadArticle(std::string_view name, std::string* bytes) const;

  // Replaces the index with one listing every article file of the directory, in the order the
  // directory lists them. Entries that are not plain files (links, directories), whose names
  // hold CR or LF, the index itself and temporary files of a rewrite are left out, and so are
  // files ArchiveEntryOf leaves out. False, with a reason, when the index cannot be written.
  bool Rebuild(std::string* err);
  // Files the article `fileName`, already in the directory: appends its record to the index,
  // or rebuilds the index (which then lists it) when there is none or it is empty or cut.
  bool Add(std::string_view subject, std::string_view author, std::string_view fileName,
           std::string* err);

 private:
  std::string dataDirectory_;
  int which_;
  std::string directory_;
};
