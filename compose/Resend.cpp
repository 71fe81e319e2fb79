#include "compose/Resend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "compose/NewArticle.h"
#include "platform/storage/AtomicFile.h"
#include "reader/HeaderField.h"

namespace {

// The header lines: up to the first empty line ("\r\n", or a bare "\n"), which is not part of
// them; the whole file when there is none.
std::string_view OutgoingHeaders(std::string_view article) {
  size_t line = 0;
  while (line < article.size()) {
    // `line` is always at a line start here, so an LF or CR LF at this point means an empty line.
    // The compare is limited to the bytes left, so a lone CR at the very end is no match.
    if (article[line] == '\n' || article.compare(line, 2, "\r\n") == 0) {
      return article.substr(0, line);
    }
    const size_t lf = article.find('\n', line);
    if (lf == std::string_view::npos) break;
    line = lf + 1;
  }
  return article;
}

// The file ends with the "." line and holds no other: a server takes an article up to its first
// "." line (with or without its CR), and would read what follows as commands; without one it
// waits for the rest and the start-up job with it.
bool EndsWithItsDotLineOnly(std::string_view article) {
  constexpr std::string_view kEnd = "\r\n.\r\n";
  if (article.size() < kEnd.size() ||
      article.compare(article.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    return false;
  }
  const std::string_view before = article.substr(0, article.size() - 3);
  size_t line = 0;
  while (line < before.size()) {
    size_t lf = before.find('\n', line);
    if (lf == std::string_view::npos) lf = before.size();
    std::string_view text = before.substr(line, lf - line);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text == ".") return false;
    line = lf + 1;
  }
  return true;
}

}  // namespace

UnsentRead ReadUnsentArticle(const std::string& path, size_t maxBytes, std::string* article) {
  // One byte more than allowed tells a file too large from one that just fits.
  switch (ReadDataFile(path, maxBytes + 1, article)) {
    case DataFileRead::kMissing:
      return UnsentRead::kMissing;
    case DataFileRead::kNotPlain:
      return UnsentRead::kNotPlainFile;
    case DataFileRead::kFailed:
      return UnsentRead::kUnreadable;
    case DataFileRead::kRead:
      break;
  }
  if (article->size() > maxBytes) {
    article->clear();
    return UnsentRead::kUnreadable;
  }
  return UnsentRead::kRead;
}

const char* ResendCheckText(ResendCheck check) {
  switch (check) {
    case ResendCheck::kNoNewsgroups:
      return "Missing Newsgroups field!";
    case ResendCheck::kTooManyGroups:
      return "Too many X-Posts!";
    case ResendCheck::kNoMessageID:
      return "Missing Message-ID field!";
    case ResendCheck::kNotWhole:
      return "Re-send Failed: NewArticle is cut short or holds a lone \".\" line.";
    case ResendCheck::kNoLineEnd:
    case ResendCheck::kReady:
      break;
  }
  return "Re-send Failed";
}

ResendCheck PrepareResend(std::string_view article, std::string_view newMessageID,
                          std::string* rewritten) {
  const std::string_view headers = OutgoingHeaders(article);
  const HeaderField groups = FindHeaderField(headers, "Newsgroups:");
  if (!groups.Found()) return ResendCheck::kNoNewsgroups;
  if (CountCommas(groups.line) > kMaxCrosspostCommas) return ResendCheck::kTooManyGroups;
  const size_t id = FindHeaderField(headers, "Message-ID:").start;
  if (id == std::string_view::npos) return ResendCheck::kNoMessageID;
  const size_t idEnd = article.find('\n', id);
  if (idEnd == std::string_view::npos) return ResendCheck::kNoLineEnd;
  if (!EndsWithItsDotLineOnly(article)) return ResendCheck::kNotWhole;
  std::string out(article.substr(0, id));
  out += "Message-ID: ";
  out.append(newMessageID);
  out += "\r\n";
  out.append(article.substr(idEnd + 1));
  *rewritten = std::move(out);
  return ResendCheck::kReady;
}

std::string OutgoingHeaderValue(std::string_view article, std::string_view name) {
  // A folded line goes on in the lines that begin with a blank; unfolding takes their line
  // ends away.
  std::string value = UnfoldHeaderValue(FindHeaderField(OutgoingHeaders(article), name).folded);
  size_t first = 0;
  while (first < value.size() && value[first] == ' ') ++first;
  value.erase(0, first);
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
  return value;
}

std::string UnsentMessageID(std::string_view article) {
  const std::string id = OutgoingHeaderValue(article, "Message-ID:");
  constexpr size_t kMaxMessageID = 250;
  if (id.size() < 5 || id.size() > kMaxMessageID || id.front() != '<' || id.back() != '>') {
    return "";
  }
  for (size_t i = 1; i + 1 < id.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(id[i]);
    if (c <= 0x20 || c == 0x7F || c == '<' || c == '>') return "";
  }
  const size_t at = id.find('@');
  if (at == std::string::npos || at == 1 || at + 2 == id.size()) return "";
  return id;
}
