#include "archive/MainWindowArchive.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "app/StatusLines.h"
#include "archive/ArchiveFolder.h"
#include "platform/interface/Alert.h"
#include "session/ReaderSession.h"

namespace {

std::string_view TextOf(const char* text) { return text != nullptr ? text : ""; }

// Whether the archive folder `which` is there to be read and indexed. A link or anything but a
// folder at its name is refused on the status; a folder not yet made is no fault.
bool ArchiveFolderUsable(ReaderSession& session, int which) {
  ArchiveFolder folder(session.data.Root(), which, false);
  if (folder.IsOpen()) return true;
  if (!folder.Missing()) session.status.Echo(kStatusInfo, folder.Refusal());
  return false;
}

// Says on the status why the index of the archive `which` could not be written.
void SayIndexNotWritten(ReaderSession& session, int which, const std::string& err) {
  session.status.Echo(kStatusInfo,
                      NotWrittenText(which == kKeptArchive ? "Kept index" : "Sent index", err));
}

}  // namespace

void FileInArchive(ReaderSession& session, int which, const char* subject, const char* author,
                   const char* fileName) {
  std::string err;
  if (!session.Archive(which).Add(TextOf(subject), TextOf(author), TextOf(fileName), &err)) {
    SayIndexNotWritten(session, which, err);
  }
}

void ReIndexArchive(ReaderSession& session, int which) {
  if (!ArchiveFolderUsable(session, which)) return;
  std::string err;
  if (!session.Archive(which).Rebuild(&err)) SayIndexNotWritten(session, which, err);
}

bool AskArchiveRebuild(int which) {
  char text[96];
  std::snprintf(text, sizeof text,
                "Are you sure you wish to rebuild %s index? Current index will be destroyed.",
                which == kKeptArchive ? "Kept" : "Sent");
  BAlert* question =
      new BAlert("Warning", text, "Yes, Rebuild.", "No!", nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
  return question->Go() == 0;
}

bool ReadArchiveRows(ReaderSession& session, int which, std::vector<ArchiveRecord>* records) {
  session.status.Echo(kStatusInfo,
                      which == kSentArchive ? "View: Sent Articles." : "View: Kept Articles.");
  if (!ArchiveFolderUsable(session, which)) return false;
  // A missing, empty or cut index is rebuilt from the articles, so that every one is listed.
  std::string index;
  if (!session.Archive(which).ReadListedIndex(&index) || index.size() < kArchiveIndexMinBytes) {
    return false;
  }
  *records = ParseArchiveIndex(index);
  return true;
}
