// MIME messages with attachments for the decoder tests, written as mail and news software
// writes them.
#pragma once

#include <string>
#include <vector>

namespace mime_fixtures {

// `bytes` in base64, in lines of 76 characters each ending in LF.
std::string Base64Lines(const std::string& bytes);

struct Attachment {
  std::string name;
  std::string bytes;
};

// The MIME header lines, an empty line and the body of a multipart/mixed message: a text/plain
// part holding `text`, then every file in base64, named by Content-Disposition's filename and by
// Content-Type's name, and the closing boundary. LF line ends; the caller puts its own header
// lines (From, Subject ...) before it.
std::string MixedMessage(const std::string& text, const std::vector<Attachment>& files);

}  // namespace mime_fixtures
