// Files attached to a MIME article: every part that names a file, with its transfer encoding
// (base64, quoted-printable, uuencode) undone. The name is the Content-Disposition filename or,
// failing that, the Content-Type name, with RFC 2231 continuations and charsets and RFC 2047
// words decoded to UTF-8.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "binaries/UUDecode.h"

// The most files one article gives; named parts after them are counted, not decoded.
inline constexpr size_t kMaxMimeAttachments = 100;

struct MimeAttachments {
  // In the article's order, each kDecoded (name and bytes), kNoData (a named part without one
  // byte) or kDamaged (base64 that is not whole, or a part the article ends inside of); the
  // latter two with a problem for the user.
  std::vector<DecodeResult> files;
  size_t leftOut = 0;  // named parts past kMaxMimeAttachments
};

// The attachments of `text`: an article as stored (its header lines, the line ". ", the body and
// a line of two blanks, every CR a blank) or a message file as mail and news carry it (header
// lines, an empty line, the body; lines ending in LF or CR LF). A named part sent as plain text
// that holds a uuencoded or yEnc file is left out: that file is the uudecoder's and the yEnc
// decoder's. No attachments at all when `text` is no MIME message.
MimeAttachments FindMimeAttachments(std::string_view text);
