// The MIME attachment finder: whatever an article holds, every file it gives is whole (bytes and
// no problem) or reported (a problem and no bytes), with a usable name; LF and CR LF message
// files give the same files; and any bytes sent as a base64 attachment come back as they were,
// from a message file and from a stored article.
#include <glib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/LineEnds.h"
#include "binaries/MimeAttachment.h"
#include "reader/StoredArticle.h"

namespace {

bool IsUtf8(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

void CheckFiles(const MimeAttachments& found) {
  FUZZ_CHECK(found.files.size() <= kMaxMimeAttachments);
  FUZZ_CHECK(found.leftOut == 0 || found.files.size() == kMaxMimeAttachments);
  for (const DecodeResult& file : found.files) {
    FUZZ_CHECK(!file.name.empty() && IsUtf8(file.name));
    if (file.status == DecodeStatus::kDecoded) {
      FUZZ_CHECK(!file.bytes.empty() && file.problem.empty());
    } else {
      FUZZ_CHECK(file.status == DecodeStatus::kDamaged || file.status == DecodeStatus::kNoData);
      FUZZ_CHECK(file.bytes.empty() && !file.problem.empty());
    }
    const std::string safe = SanitizeAttachmentName(file.name);
    FUZZ_CHECK(!safe.empty() && safe != "." && safe != ".." && safe.size() <= kMaxSavedNameBytes);
    FUZZ_CHECK(safe.find_first_of("/\\") == std::string::npos);
    for (char c : safe) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
  }
}

bool SameFiles(const MimeAttachments& a, const MimeAttachments& b) {
  if (a.files.size() != b.files.size() || a.leftOut != b.leftOut) return false;
  for (size_t i = 0; i < a.files.size(); ++i) {
    if (a.files[i].status != b.files[i].status || a.files[i].name != b.files[i].name ||
        a.files[i].bytes != b.files[i].bytes) {
      return false;
    }
  }
  return true;
}

// `bytes` as the one attachment of a message, in base64 lines of 76 characters; `stored` writes
// it as a stored article keeps it.
std::string MessageWith(std::string_view bytes, bool stored) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  const std::string base64(encoded);
  g_free(encoded);
  const std::string end = stored ? " \n" : "\n";
  std::string message = "Subject: file" + end + "MIME-Version: 1.0" + end +
                        "Content-Type: multipart/mixed; boundary=\"zz\"" + end +
                        (stored ? ". \n" : "\n") + "--zz" + end + "Content-Type: text/plain" + end +
                        end + "text" + end + "--zz" + end +
                        "Content-Disposition: attachment; filename=\"f.bin\"" + end +
                        "Content-Transfer-Encoding: base64" + end + end;
  for (size_t at = 0; at < base64.size(); at += 76) message += base64.substr(at, 76) + end;
  message += "--zz--" + end;
  return stored ? message + "  \n" : message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const MimeAttachments found = FindMimeAttachments(input);
  CheckFiles(found);

  // Without CRs or a stored header end, the input is read as a message file either way.
  std::string_view headers, body;
  if (input.find('\r') == std::string_view::npos && !SplitStoredArticle(input, &headers, &body)) {
    const MimeAttachments crlf = FindMimeAttachments(ReplaceLineEnds(input, "\r\n"));
    CheckFiles(crlf);
    FUZZ_CHECK(SameFiles(found, crlf));
  }

  if (!input.empty()) {
    for (bool stored : {false, true}) {
      const MimeAttachments sent = FindMimeAttachments(MessageWith(input, stored));
      FUZZ_CHECK(sent.files.size() == 1);
      FUZZ_CHECK(sent.files[0].status == DecodeStatus::kDecoded);
      FUZZ_CHECK(sent.files[0].name == "f.bin");
      FUZZ_CHECK(sent.files[0].bytes == input);
    }
  }
  return 0;
}
