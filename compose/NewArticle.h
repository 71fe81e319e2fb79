// The outgoing article file "NewArticle": exactly the bytes sent after the server's 340 answer
// to POST. Every line ends in CR LF; the header lines come in a fixed order (Path, From,
// Newsgroups, Subject, Date, Organization, Lines, Distribution, Message-ID, References,
// X-No-Archive, X-Newsreader), an empty line follows, then the dot-stuffed body and ".".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr char kNewArticleName[] = "NewArticle";
inline constexpr char kNewsreaderValue[] = "Orvik 1.0b (Linux)";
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

// The Newsgroups text names more than six groups.
bool TooManyGroups(std::string_view newsgroups);
int CountCommas(std::string_view text);

// The References value of a follow-up: the answered article's References, a blank, and its
// Message-ID; either alone when the other is empty.
std::string FollowUpReferences(std::string_view references, std::string_view messageID);

// The Lines header: the body's lines as its text view counts them (LFs + 1), the signature's
// line count and, when a binary is attached, its line count.
int ArticleLineCount(std::string_view bodyText, int signatureLines, int binaryLines);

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
// MIME lines for UTF-8 text follow the X-Newsreader line.
std::string FormatNewArticle(const ArticleFields& fields);

// The body lines as sent: each piece up to an LF is a line, and what follows the last LF one
// more line even when empty; a line starting with "." gets a second one; every line ends in
// CR LF; CR and NUL bytes of the text are left out. Then ".\r\n".
std::string DotStuffedBody(std::string_view body);
