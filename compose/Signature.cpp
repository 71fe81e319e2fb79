/*
 * Reads, trims and saves the signature text and builds the block appended to a posting. Saving and
 * block building share one line cut, so a file changed by other means is still trimmed when used.
 */
#include "compose/Signature.h"

#include "platform/storage/AtomicFile.h"

std::string CutSignature(std::string_view text) {
  size_t end = std::string_view::npos;
  size_t pos = 0;
  for (int found = 0; found < kSignatureMaxLines; ++found) {
    const size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) break;
    end = lf + 1;
    pos = lf + 1;
  }
  return std::string(end == std::string_view::npos ? text : text.substr(0, end));
}

SignatureBlock MakeSignatureBlock(std::string_view contents) {
  SignatureBlock block;
  const std::string cut = CutSignature(contents);
  int lfs = 0;
  for (char c : cut) lfs += c == '\n';
  // The separator adds two LFs, hence the 2 below: "a\nb\n" gives "\n--\na\nb\n" and 4 lines.
  block.text = "\n--\n" + cut;
  block.lines = lfs + 2;
  return block;
}

bool ReadSignatureFile(const std::string& path, std::string* contents) {
  // One byte more than allowed tells an oversized file from a full one.
  if (ReadDataFile(path, kSignatureMaxBytes + 1, contents) != DataFileRead::kRead) return false;
  if (contents->size() > kSignatureMaxBytes) {
    contents->clear();
    return false;
  }
  return true;
}

SignatureBlock LoadSignatureBlock(const std::string& path) {
  std::string contents;
  if (!ReadSignatureFile(path, &contents)) return {};
  return MakeSignatureBlock(contents);
}

std::string_view CutAtCharacter(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // `end` is the first byte dropped; if it continues a character, that whole character goes.
  size_t end = maxBytes;
  // Back over continuation bytes to the lead byte of the character that would be split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

bool SaveSignatureFile(const std::string& path, std::string_view text, std::string* err) {
  // Bytes are cut before lines, so a last line torn by the byte limit is dropped too when an LF
  // stands before it.
  const std::string_view kept = CutAtCharacter(text, kSignatureMaxBytes);
  if (kept.empty()) return true;
  return WriteFileAtomically(path, CutSignature(kept), 0644, err);
}
