// The article file the reader writes (Currentarticle, and the kept copies moved from it): the
// header lines as the server sent them, the header block's end line ". ", the body lines, and
// a last line of two blanks; every CR stored as a blank. The fetch writes it, and everything
// that reads it back (the reader's views, a follow-up, an e-mail answer, Knit, the MIME
// attachments, the kept archive) splits it here.
#pragma once

#include <string>
#include <string_view>

// The line the fetch writes after the header lines.
inline constexpr std::string_view kStoredHeaderEnd = ". \n";

// The header lines of a HEAD answer (each ending CR LF, doubled dots undone) in stored form, in
// place: every CR a blank. A line that would then read ". ", the header block's end line (a
// header line of one dot, or one after a bare LF), keeps a second dot, so that the first end
// line of a stored article is always the one the fetch wrote after the headers.
void StoreHeaderLines(std::string* header);

// The body lines of a BODY answer in stored form, in place: every CR a blank.
void StoreBodyLines(std::string* body);

// Splits a stored article into its header text (up to its first ". " line, that line left out)
// and its body text (from the blank after that line's dot to the end); false when it has no
// such line. An article without headers begins with its end line.
bool SplitStoredArticle(std::string_view article, std::string_view* headerText,
                        std::string_view* bodyText);

// The same split with the body given as the lines after the end line (its blank and LF left
// out): what a follow-up quotes, Knit joins and the kept archive shows.
bool SplitStoredBodyLines(std::string_view article, std::string_view* headerText,
                          std::string_view* bodyLines);
