/*
 * Works on the raw text of an outgoing article. The header part is cut off first, so look-alike
 * lines in the body cannot match, and header lines are then found by offset. The header part
 * starts at the article's first byte, so an offset found in it is valid in the whole article too;
 * the replacement of the Message-ID line relies on this. The caller's output is assigned only
 * after every check has passed.
 */
#include "compose/Resend.h"

#include <cctype>

#include "compose/NewArticle.h"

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

// The offset of the header line that starts with `name` (case ignored); npos when none does.
size_t FindHeaderLine(std::string_view headers, std::string_view name) {
  size_t line = 0;
  while (line < headers.size()) {
    // The name is compared only when enough bytes remain, which keeps the index below inside the
    // headers.
    if (headers.size() - line >= name.size()) {
      bool same = true;
      for (size_t i = 0; i < name.size() && same; ++i) {
        same = std::tolower(static_cast<unsigned char>(headers[line + i])) ==
               std::tolower(static_cast<unsigned char>(name[i]));
      }
      // The first match wins; later lines with the same name are not looked at.
      if (same) return line;
    }
    const size_t lf = headers.find('\n', line);
    if (lf == std::string_view::npos) break;
    line = lf + 1;
  }
  return std::string_view::npos;
}

}  // namespace

const char* ResendCheckText(ResendCheck check) {
  switch (check) {
    case ResendCheck::kNoNewsgroups:
      return "Missing Newsgroups field!";
    case ResendCheck::kTooManyGroups:
      return "Too many X-Posts!";
    case ResendCheck::kNoMessageID:
      return "Missing Message-ID field!";
    // These two have no text of their own and get the general one below.
    case ResendCheck::kNoLineEnd:
    case ResendCheck::kReady:
      break;
  }
  return "Re-send Failed";
}

ResendCheck PrepareResend(std::string_view article, std::string_view newMessageID,
                          std::string* rewritten) {
  const std::string_view headers = OutgoingHeaders(article);
  const size_t groups = FindHeaderLine(headers, "Newsgroups:");
  if (groups == std::string_view::npos) return ResendCheck::kNoNewsgroups;
  size_t groupsEnd = headers.find('\n', groups);
  if (groupsEnd == std::string_view::npos) groupsEnd = headers.size();
  // The count runs over the whole line, name included, which is harmless because the name has no
  // comma. Five commas, or six groups, still pass.
  if (CountCommas(headers.substr(groups, groupsEnd - groups)) > kMaxCrosspostCommas) {
    return ResendCheck::kTooManyGroups;
  }
  const size_t id = FindHeaderLine(headers, "Message-ID:");
  if (id == std::string_view::npos) return ResendCheck::kNoMessageID;
  // The search is in the article, not just its headers. It fails only when the Message-ID line is
  // the last of the text and has no LF.
  const size_t idEnd = article.find('\n', id);
  if (idEnd == std::string_view::npos) return ResendCheck::kNoLineEnd;
  std::string out(article.substr(0, id));
  out += "Message-ID: ";
  out.append(newMessageID);
  out += "\r\n";
  // Continues after the old line's LF, because the new line brought its own CR LF. When that LF
  // was the last byte, this appends nothing.
  out.append(article.substr(idEnd + 1));
  *rewritten = std::move(out);
  return ResendCheck::kReady;
}

// `name` must include the colon, since the value starts right after it. The CR before the LF and
// surrounding blanks are removed.
std::string OutgoingHeaderValue(std::string_view article, std::string_view name) {
  const std::string_view headers = OutgoingHeaders(article);
  const size_t line = FindHeaderLine(headers, name);
  if (line == std::string_view::npos) return "";
  size_t end = headers.find('\n', line);
  if (end == std::string_view::npos) end = headers.size();
  std::string_view value = headers.substr(line + name.size(), end - line - name.size());
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.remove_suffix(1);
  return std::string(value);
}
