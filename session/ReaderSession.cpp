/*
 * Builds a session's parts over one data directory and reads that directory's files with a size
 * limit.
 */
#include "session/ReaderSession.h"

#include "app/Globals.h"
#include "app/StatusLines.h"
#include "platform/storage/AtomicFile.h"

// `server` is handed other members, so it must stay declared after them: members are built in the
// order of their declaration.
ReaderSession::ReaderSession(const std::string& dataDirectory)
    : data(dataDirectory),
      groupFiles(dataDirectory),
      sent(dataDirectory, 1),
      kept(dataDirectory, 2),
      server(settings, data, current, status, questions, &Socket) {}

bool ReadSessionFile(ReaderSession& session, const char* name, size_t maxBytes, std::string* out) {
  DataFileRead read = ReadDataFile(session.data.Path(name), maxBytes, out);
  if (read == DataFileRead::kNotPlain) session.status.Echo(kStatusInfo, NotPlainFileText(name));
  return read == DataFileRead::kRead;
}
