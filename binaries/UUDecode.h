// Finding an encoded binary in a text (an article as stored in Currentarticle, a kept article,
// the knitted parts, or any file) and saving it in the directory of decoded binaries.
//
// Two encodings are read. Uuencoded files ("begin MODE NAME", data lines, "end"), and yEnc
// ("=ybegin", an optional "=ypart", data lines, "=yend") in one part or in several parts
// one after the other, as Knit joins them; yEnc's CRC32 values are checked. A stored article
// has each CR turned into a space, so a line may end in a space that is no data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class DecodeStatus {
  kDecoded,     // the bytes of one whole file
  kNothing,     // no begin line of either encoding
  kNoData,      // a begin line but not one byte after it
  kDamaged,     // a CRC32 or length that does not match the bytes, or a number too large to
                // hold: not to be saved as good
  kIncomplete,  // some parts of a multi-part yEnc file are missing, or uuencoded data stops
                // before its end line (one part of a file posted in several articles)
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::kNothing;
  std::string name;     // the name the poster gave, as written (unsafe for the file system)
  std::string bytes;    // the decoded file (kDecoded only)
  std::string problem;  // what went wrong, for the user, when not kDecoded
};

// The first encoded file in `text`: a uuencoded or a yEnc file, whichever begins first.
//
// A uuencoded file's begin line counts only at the start of a line, with a non-zero mode, a blank
// and a name (the rest of the line). Data ends at a zero-length line (" " or "`"), at "end", at a
// line that cannot be data (a length character out of range, or more characters than its count
// needs, one extra being a check character), or at the end of the text; lines may end in LF,
// CR LF or space LF. The file is whole only when its "end" line closes the data (after the
// zero-length line, if any); otherwise it is kIncomplete.
//
// A yEnc file comes with all of its parts that follow in the same text.
DecodeResult DecodeBinary(std::string_view text);

// The CRC-32 of ISO 3309 and ITU-T V.42, as yEnc and zlib use it.
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);

// The longest name a saved file may have, in bytes.
inline constexpr size_t kMaxSavedNameBytes = 255;

// A name fit to stand in the directory of decoded binaries: the part after the last "/" or "\",
// without control characters and surrounding blanks, cut to `maxBytes` on a character
// boundary; "decoded" when nothing usable is left (empty, "." or "..").
std::string SanitizeAttachmentName(std::string_view name, size_t maxBytes = kMaxSavedNameBytes);

// Writes `bytes` as a new file in `directory` (made with mode 0777 when missing): under the
// sanitised `name`, or "NAME copy N" with the first free N from 1 when that is taken. The file
// is created exclusively, never through a symbolic link (neither the file nor the directory),
// with mode 0644. On success `*savedName` is the name used. On failure nothing is left behind
// and `*err` says why.
bool SaveDecodedFile(const std::string& directory, std::string_view name, std::string_view bytes,
                     std::string* savedName, std::string* err);
