// The outgoing article file "NewArticle": exactly the bytes sent after the server's 340 answer
// to POST. Every line ends in CR LF; the header lines come in a fixed order (Path, From,
// Newsgroups, Subject, Date, Organization, Lines, Distribution, Message-ID, References,
// X-No-Archive, X-Newsreader), an empty line follows, then the dot-stuffed body and ".".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/Version.h"

inline constexpr char kNewArticleName[] = "NewArticle";
inline constexpr char kNewsreaderValue[] = "Orvik " ORVIK_VERSION " (Linux)";
// More commas than this in the Newsgroups text is too many groups.
inline constexpr int kMaxCrosspostCommas = 5;

// What goes into an article.
struct ArticleFields {
  std::string from;
  std::string newsgroups;
  std::string subject;
  std::string date;          // FormatArticleDate
  std::string organization;  // no Organization line when empty
  int lines = 0;             // ArticleLineCount
  std::string messageID;
  std::string references;    // no References line when empty (a new article)
  bool noArchive = false;
  std::string body;          // the text with the signature and the encoded binary appended
};

// A header value holds a CR, LF or NUL: it would end its line and start another header (or a
// second recipient, or a second settings line).
bool BreaksLine(std::string_view value);

// Why the header value `value` of the field the user knows as `field` ("Subject") cannot be
// sent: a NUL ("... holds a NUL character"), a CR or LF ("... must be one line"); empty when it
// can.
std::string HeaderValueRefusal(std::string_view field, std::string_view value);

// The longest header line, its line end not counted.
inline constexpr size_t kMaxHeaderLine = 998;
// Adds the header line `name` + `value` + `lineEnd` to `*out`, folded at its blanks (a line end
// put before a blank, which unfolding takes away again) where it is too long: a line of
// encoded words (`encodedWords`) longer than 76 characters into lines of at most 76 (the first
// holds the name and at least the first word), any other line longer than kMaxHeaderLine into
// lines of about 78. False, with `*out` unchanged, when a run of text without blanks leaves a
// line longer than kMaxHeaderLine.
bool AddHeaderLine(std::string* out, std::string_view name, std::string_view value,
                   std::string_view lineEnd, bool encodedWords);

// The header lines of one article or message, added one after another (AddHeaderLine); the
// first value that cannot go out is kept with the reason why.
class HeaderLines {
 public:
  explicit HeaderLines(std::string_view lineEnd) : lineEnd_(lineEnd) {}
  // Refuses a value holding a CR, LF or NUL (HeaderValueRefusal).
  void Check(std::string_view field, std::string_view value);
  // Adds "NAME" + `value` for the field the user knows as `field`.
  void Add(std::string_view field, std::string_view name, std::string_view value,
           bool encodedWords = false);
  std::string& Text() { return text_; }
  // Empty while every value could go out.
  const std::string& Refusal() const { return refusal_; }

 private:
  std::string lineEnd_;
  std::string text_;
  std::string refusal_;
};

// The Newsgroups text names more than six groups.
bool TooManyGroups(std::string_view newsgroups);
int CountCommas(std::string_view text);

// The References value of a follow-up: the answered article's References, a blank, and its
// Message-ID; either alone when the other is empty.
std::string FollowUpReferences(std::string_view references, std::string_view messageID);

// The Lines header: the body's lines as its text view counts them (LFs + 1), the signature's
// line count and, when a binary is attached, its line count.
int ArticleLineCount(std::string_view bodyText, int signatureLines, int binaryLines);
// The lines `text` adds when it is put behind a body: its LFs, since its first one ends the
// body's last line (an encoded binary begins with one, and its "end" line has none).
int AppendedLineCount(std::string_view text);

// Whether every byte is 7-bit ASCII.
bool IsAscii(std::string_view text);

// An unstructured header value as it goes on the wire: itself when ASCII, otherwise RFC 2047
// encoded words (UTF-8, base64) of at most 75 characters each, separated by blanks.
std::string EncodeHeaderWords(std::string_view value);
// A From value "Name <address>": the name encoded as above when not ASCII, the address as it
// stands.
std::string EncodeFromValue(std::string_view value);

// The whole NewArticle file for `fields`. An article whose texts are all ASCII is exactly what
// the fixed format gives; otherwise Subject, Organization and the From name are encoded and the
// MIME lines for UTF-8 text follow the X-Newsreader line. Header lines too long are folded
// (AddHeaderLine). When one cannot be, or a value holds a CR, LF or NUL, `*refusal` (when
// given) says why and the article must not be sent; it is empty otherwise.
std::string FormatNewArticle(const ArticleFields& fields, std::string* refusal = nullptr);

// The body lines as sent: each piece up to an LF is a line, and what follows the last LF one
// more line even when empty; a line starting with "." gets a second one; every line ends in
// CR LF; CR and NUL bytes of the text are left out. Then ".\r\n".
std::string DotStuffedBody(std::string_view body);
