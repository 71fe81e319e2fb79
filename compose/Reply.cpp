/*
 * Splits a stored article into headers and body, copies out the header values an answer needs, and
 * builds its attribution, quoted text and subject. The split hands back views into the caller's
 * article, which must outlive them; the values and built texts are copies. Both quoting styles
 * walk the body through one line splitter, so they agree on where a line ends.
 */
#include "compose/Reply.h"

#include "reader/HeaderField.h"
#include "reader/StoredArticle.h"

namespace {

constexpr size_t kQuoteWidth = 78;

// The stored lines of `body` without their stored ends (blank LF, or LF), handed to `take`.
template <typename Take>
void ForEachStoredLine(std::string_view body, Take take) {
  // Just one blank is taken off a line's end, so the closing two-blank line reaches `take` as a
  // single blank. A last line without LF is still handed over.
  size_t pos = 0;
  while (pos < body.size()) {
    size_t lf = body.find('\n', pos);
    if (lf == std::string_view::npos) lf = body.size();
    size_t end = lf;
    if (end > pos && body[end - 1] == ' ') --end;
    take(body.substr(pos, end - pos));
    pos = lf + 1;
  }
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool IsR(char c) { return c == 'R' || c == 'r'; }
bool IsE(char c) { return c == 'E' || c == 'e'; }

}  // namespace

std::string_view StoredHeaders(std::string_view article) {
  std::string_view headers, body;
  return SplitStoredArticle(article, &headers, &body) ? headers : article;
}

std::string_view StoredBody(std::string_view article) {
  std::string_view headers, body;
  return SplitStoredBodyLines(article, &headers, &body) ? body : std::string_view();
}

bool StoredHeaderValue(std::string_view headers, std::string_view name, std::string* value) {
  const HeaderField field = FindHeaderField(headers, name);
  std::string_view text = field.line;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Assigned even when the name is not found, so an earlier value does not linger.
  value->assign(text);
  return field.Found();
}

ReplyValues ReadReplyValues(std::string_view article) {
  const std::string_view headers = StoredHeaders(article);
  ReplyValues v;
  StoredHeaderValue(headers, "From:", &v.from);
  StoredHeaderValue(headers, "Newsgroups:", &v.newsgroups);
  StoredHeaderValue(headers, "Subject:", &v.subject);
  StoredHeaderValue(headers, "Date:", &v.date);
  StoredHeaderValue(headers, "Message-ID:", &v.messageID);
  StoredHeaderValue(headers, "References:", &v.references);
  StoredHeaderValue(headers, "Followup-To:", &v.followupTo);
  StoredHeaderValue(headers, "Reply-To:", &v.replyTo);
  return v;
}

std::string Attribution(std::string_view date, std::string_view from, bool forMail) {
  std::string text = "On ";
  text.append(date);
  text += ", ";
  text.append(from);
  text += forMail ? " wrote in News:\n\n" : " wrote:\n\n";
  // The size counts the two closing LFs. The search finds a blank at the latest behind "On", and
  // one break is all that is made.
  if (text.size() > 79) {
    for (size_t i = 79; i >= 1; --i) {
      if (text[i] == ' ') {
        text[i] = '\n';
        break;
      }
    }
  }
  return text;
}

std::string QuoteForNews(std::string_view body) {
  std::string out;
  ForEachStoredLine(body, [&out](std::string_view text) {
    while (text.size() > kQuoteWidth) {
      size_t cut = 0;
      if (text[kQuoteWidth] == ' ') {
        cut = kQuoteWidth;
      } else {
        for (size_t i = kQuoteWidth - 1; i >= 61; --i) {
          if (text[i] == ' ') {
            cut = i;
            break;
          }
        }
      }
      // Zero means no blank was in reach. With 59 ASCII bytes and then "é", byte 60 is the second
      // byte of that character, so the cut moves back to 59. It stays at least 1, so each pass
      // shortens the text.
      if (cut == 0) {
        cut = 60;
        while (cut > 1 && IsContinuation(static_cast<unsigned char>(text[cut]))) --cut;
      }
      out += '>';
      out.append(text.substr(0, cut));
      out += '\n';
      // A blank at the cut goes with the rest, whose quoted line then starts "> ".
      text.remove_prefix(cut);
    }
    out += '>';
    out.append(text);
    out += '\n';
  });
  return out;
}

std::string QuoteForMail(std::string_view body) {
  std::string out;
  ForEachStoredLine(body, [&out](std::string_view text) {
    out += '>';
    out.append(text);
    out += '\n';
  });
  return out;
}

std::string ReplySubject(std::string_view s) {
  if (s.substr(0, 4) == "Re: ") return std::string(s);
  // Tested before the form without a blank, which would turn "RE: x" into "Re:  x" with two
  // blanks.
  if (s.size() >= 4 && IsR(s[0]) && IsE(s[1]) && s[2] == ':' && s[3] == ' ') {
    return "Re" + std::string(s.substr(2));
  }
  if (s.size() >= 3 && IsR(s[0]) && IsE(s[1]) && s[2] == ':') {
    return "Re: " + std::string(s.substr(3));
  }
  if (s.size() >= 4 && s[0] == 'S' && s[1] == 'v' && s[2] == ':' && s[3] == ' ') {
    return "Re" + std::string(s.substr(2));
  }
  return "Re: " + std::string(s);
}
