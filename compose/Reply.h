// What an answer takes from the article on display (the Currentarticle file of
// reader/StoredArticle.h, its header lines ending in a blank and LF, the line ". " after them):
// the header values, the attribution line, the quoted body and the "Re: " subject.
#pragma once

#include <string>
#include <string_view>

// The header values an answer uses; empty when the article has no such header.
struct ReplyValues {
  std::string from;
  std::string newsgroups;
  std::string subject;
  std::string date;
  std::string messageID;
  std::string references;
  std::string followupTo;
  std::string replyTo;
};

// The header part of a stored article (up to its end line ". "; the whole text when it has
// none) and its body (the lines after that line; empty when it has none), split as the reader
// splits it.
std::string_view StoredHeaders(std::string_view article);
std::string_view StoredBody(std::string_view article);

// The value of the first header line called `name` (with its colon, "Date:"), matched at the
// start of a line of `headers` without regard to case: after the name and the blanks behind it,
// to the stored line end (blank LF, or LF). Continuation lines are not part of it. False when
// no line carries the name.
bool StoredHeaderValue(std::string_view headers, std::string_view name, std::string* value);

ReplyValues ReadReplyValues(std::string_view article);

// "On DATE, FROM wrote:\n\n" (for news) or "... wrote in News:\n\n" (for mail); when longer
// than 79 characters, the blank at position 79, or the nearest one before it, becomes an LF.
std::string Attribution(std::string_view date, std::string_view from, bool forMail);

// The stored body quoted for a follow-up: every line behind ">", a line longer than 78
// characters broken at a blank between 61 and 78 (else after 60 characters, never inside a
// UTF-8 character) and its rest quoted the same way.
std::string QuoteForNews(std::string_view body);
// The stored body quoted for an e-mail answer: every line behind ">", none broken.
std::string QuoteForMail(std::string_view body);

// The subject of an answer: "Re: " once in front of the subject's own text ("RE: ", "re:",
// "Sv: " become "Re: ").
std::string ReplySubject(std::string_view subject);
