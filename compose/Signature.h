// The signature file "Sigfile": at most 400 bytes and five lines of plain text, without the
// "--" line, which is put in front of it when a posting or an e-mail uses it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr char kSigfileName[] = "Sigfile";
inline constexpr size_t kSignatureMaxBytes = 400;
inline constexpr int kSignatureMaxLines = 5;

// The cut rule: when the text holds an LF, it ends right after the fifth LF or, with fewer,
// after the last one (a final line without LF goes); a text without LF stays whole.
std::string CutSignature(std::string_view text);

// What a posting appends for a signature file holding `contents`: "\n--\n" and the cut text,
// with its line count (LFs kept + 2).
struct SignatureBlock {
  std::string text;
  int lines = 0;
};
SignatureBlock MakeSignatureBlock(std::string_view contents);

// The signature file's text when it exists as a plain file of at most 400 bytes; false
// otherwise.
bool ReadSignatureFile(const std::string& path, std::string* contents);

// The signature block for the file at `path`; an empty block (0 lines) when there is no usable
// file.
SignatureBlock LoadSignatureBlock(const std::string& path);

// Saves the editor's text: at most its first 400 bytes (cut back to a whole UTF-8 character),
// by the cut rule, written by temporary file and rename. An empty text leaves the file as it
// was (true). False, with a reason, when it could not be written.
bool SaveSignatureFile(const std::string& path, std::string_view text, std::string* err);

// The first `maxBytes` bytes of `text`, cut back so that no UTF-8 character is split.
std::string_view CutAtCharacter(std::string_view text, size_t maxBytes);
