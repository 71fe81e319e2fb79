// An archived article as the archive viewer shows it: the Date, From, Newsgroups and Subject
// values, the header lines and the body, found in a kept file (headers and body apart by the
// line "." and blank, every CR stored as a blank) or a sent file (the article as posted, CR LF
// lines, an empty line after the headers, the closing "." line).
#pragma once

#include <string>
#include <string_view>

struct ArchivedArticle {
  // The header values as stored, without the line's final blank or CR.
  std::string date, author, group, subject;
  // The header lines, and the body from the line after the headers' end to the end of the file;
  // both in the kept form (CR as blank).
  std::string headerText, body;
};

// Splits an archived article. `sentForm` is true for the sent archive's files, whose CRs become
// blanks and whose closing "." line a blank line, so that both archives read alike.
ArchivedArticle SplitArchivedArticle(std::string_view text, bool sentForm);
