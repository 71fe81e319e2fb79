// Encoded binaries for the decoder tests: uuencoded and yEnc text as the usual encoders write
// them, in each form of line end the decoder meets, and articles in the stored form.
#pragma once

#include <string>
#include <vector>

namespace binary_fixtures {

// How the lines end: as Linux uuencode writes them, as they come on the wire, and as a stored
// article keeps them (CR turned into a space).
enum class Ends { kLf, kCrLf, kSpaceLf };

std::string End(Ends ends);

// `size` bytes of every value, the same for the same seed.
std::string Bytes(size_t size, unsigned seed);

// A uuencoded file, 45 bytes a line, closed by `lastLine` (the zero-length line) and "end".
std::string Uuencode(const std::string& name, const std::string& bytes, Ends ends,
                     const std::string& lastLine = "`");

// A uuencoded file cut at line ends into `parts` article bodies, as a binary is posted in
// several articles: the begin line and the first data lines in the first, the zero-length line
// and "end" at the end of the last, the data lines shared out evenly.
std::vector<std::string> UuencodeParts(const std::string& name, const std::string& bytes,
                                       size_t parts, Ends ends, const std::string& lastLine = "`");

// The bytes [begin, end) of `whole` as one yEnc block; `part` 0 writes a single-part file.
// Only what yEnc demands is escaped, so that blanks also stand unescaped at line ends.
std::string Yencode(const std::string& name, const std::string& whole, size_t begin, size_t end,
                    int part, int total, Ends ends);

// An article as Currentarticle keeps it: header lines and body lines ending in a space and LF,
// the header block closed by ". " and LF, the body by two blanks and LF. `body` is LF-ended.
std::string StoredArticle(const std::string& subject, const std::string& body);

}  // namespace binary_fixtures
