// The session's decoder: from an article file (Currentarticle, a kept or sent article) or a file
// the user picked, to new files in the attached directory (a uuencoded or yEnc file, or every
// attachment of a MIME article) and the question whether to launch them.
#pragma once

#include <string>

struct ReaderSession;

// Decodes the first uuencoded or yEnc file, or every attachment of a MIME article, in the file at
// `path` into the data directory's "attached" and asks whether to launch it; true when a file was
// saved. A file found damaged or incomplete, or one that cannot be saved, is shown in an alert,
// or said in `*failure` instead when failure is given (also beside files that were saved);
// finding nothing says nothing.
bool DecodeBinaryFile(ReaderSession& session, const char* path, std::string* failure = nullptr);
