/*
 * Builds multipart messages as plain strings, with attachments encoded by GLib and cut into lines.
 */
#include "tests/support/MimeFixtures.h"

#include <glib.h>

namespace mime_fixtures {

std::string Base64Lines(const std::string& bytes) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  const std::string one(encoded);
  g_free(encoded);
  std::string lines;
  // 58 bytes encode to 80 characters, giving one line of 76 and one of 4. Empty input gives no
  // lines.
  for (size_t at = 0; at < one.size(); at += 76) lines += one.substr(at, 76) + "\n";
  return lines;
}

std::string MixedMessage(const std::string& text, const std::vector<Attachment>& files) {
  const std::string boundary = "=-orvik-mixed";
  std::string message = "MIME-Version: 1.0\nContent-Type: multipart/mixed;\n boundary=\"" +
                        boundary + "\"\n\nThis is a multi-part message in MIME format.\n--" +
                        boundary + "\nContent-Type: text/plain; charset=UTF-8\n\n" + text;
  for (const Attachment& file : files) {
    // The line end before "--" belongs to the delimiter in MIME, so `text` reaches the decoder
    // without an added newline.
    message += "\n--" + boundary + "\nContent-Type: application/octet-stream; name=\"" + file.name +
               "\"\nContent-Disposition: attachment; filename=\"" + file.name +
               "\"\nContent-Transfer-Encoding: base64\n\n" + Base64Lines(file.bytes);
  }
  return message + "\n--" + boundary + "--\n";
}

}  // namespace mime_fixtures
