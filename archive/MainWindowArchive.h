// The session's side of the sent and kept archives: filing an article in an index, the rebuild
// the user asks for and the records the thread list shows, each saying on the session's status
// what went wrong. The index files themselves are archive/ArchiveIndex.h's.
#pragma once

#include <vector>

#include "archive/ArchiveIndex.h"

struct ReaderSession;

// Lists the article `fileName`, already moved into the archive `which`, in its index (rebuilding
// the index when there is none). Safe from any thread.
void FileInArchive(ReaderSession& session, int which, const char* subject, const char* author,
                   const char* fileName);
// Replaces the index of the archive `which` by one made from its article files.
void ReIndexArchive(ReaderSession& session, int which);
// Asks whether to rebuild the index of the archive `which`; true for yes. Window thread.
bool AskArchiveRebuild(int which);
// The records of the archive `which` to list, its index rebuilt first when missing, empty or cut;
// false when there is none to list. Says on the status which archive is viewed.
bool ReadArchiveRows(ReaderSession& session, int which, std::vector<ArchiveRecord>* records);
