/*
 * Tests the article text and the helpers that build it. Fields() gives a small valid article that
 * the tests of whole articles change where they need to, and FormatNewArticle's result is compared
 * as exact bytes or searched for neighbouring lines. For folded headers, HeaderLinesOf and
 * Unfolded undo the folding, so that the result can be compared with the value that went in. The
 * line count is checked against the lines that DotStuffedBody really produces, with signature and
 * binary made by the program's own functions.
 */
#include "compose/NewArticle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "compose/Signature.h"
#include "compose/UUEncode.h"

namespace {

// All ASCII, with neither Organization nor References, so the optional lines and the MIME lines
// stay away unless a test asks for them. The two lines of the body agree with `lines`.
ArticleFields Fields() {
  ArticleFields f;
  f.from = "Ann <ann@example.org>";
  f.newsgroups = "local.test";
  f.subject = "Hello";
  f.date = "Thu, 05 Mar 2026 00:07:30 GMT";
  f.lines = 2;
  f.messageID = "<QX.iCAC1ABC@example.org>";
  f.body = "one\ntwo";
  return f;
}

// Compares the whole article, so an added, missing or moved line fails here. The X-Newsreader text
// is written out rather than taken from kNewsreaderValue, so a new ORVIK_VERSION needs a change
// here too.
TEST(NewArticleTest, NewArticleHasTheFixedHeaderOrder) {
  EXPECT_EQ(FormatNewArticle(Fields()),
            "Path: not-for-mail\r\n"
            "From: Ann <ann@example.org>\r\n"
            "Newsgroups: local.test\r\n"
            "Subject: Hello\r\n"
            "Date: Thu, 05 Mar 2026 00:07:30 GMT\r\n"
            "Lines: 2\r\n"
            "Distribution: world\r\n"
            "Message-ID: <QX.iCAC1ABC@example.org>\r\n"
            "X-Newsreader: Orvik 1.0b (Linux)\r\n"
            "\r\n"
            "one\r\ntwo\r\n.\r\n");
}

// Each searched text takes in the end of the line before and the start of the line after, which
// proves the place of the optional lines as well as their presence.
TEST(NewArticleTest, FollowUpWithOrganizationAndNoArchive) {
  ArticleFields f = Fields();
  f.organization = "Example Org";
  f.references = FollowUpReferences("<a@x> <b@x>", "<c@x>");
  f.noArchive = true;
  const std::string article = FormatNewArticle(f);
  EXPECT_NE(article.find("GMT\r\nOrganization: Example Org\r\nLines: 2\r\n"), std::string::npos);
  EXPECT_NE(article.find("example.org>\r\nReferences: <a@x> <b@x> <c@x>\r\n"
                         "X-No-Archive: yes\r\nX-Newsreader: "),
            std::string::npos);
}

// Either part alone must come back without a blank before or behind it.
TEST(NewArticleTest, ReferencesOfAnArticleWithoutReferences) {
  EXPECT_EQ(FollowUpReferences("", "<c@x>"), "<c@x>");
  EXPECT_EQ(FollowUpReferences("<a@x>", ""), "<a@x>");
}

TEST(NewArticleTest, BodyLinesAreDotStuffed) {
  struct Case {
    const char* body;
    const char* sent;
  } cases[] = {
      {"plain", "plain\r\n.\r\n"},
      {".dot\n.\n..two", "..dot\r\n..\r\n...two\r\n.\r\n"},
      {"ends with LF\n", "ends with LF\r\n\r\n.\r\n"},
      {"", "\r\n.\r\n"},
      {"a\r\nb\0c", "a\r\nb\r\n.\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(DotStuffedBody(c.body), c.sent) << c.body;
  // The bodies of the table are C strings and end at their first NUL. Only a view with its length
  // given carries a NUL into the function.
  EXPECT_EQ(DotStuffedBody(std::string_view("x\0y", 3)), "xy\r\n.\r\n");
}

TEST(NewArticleTest, CrosspostLimitAndLineBreaks) {
  // Five commas, so six groups, are the most allowed; the next line has six commas.
  EXPECT_FALSE(TooManyGroups("a,b,c,d,e,f"));
  EXPECT_TRUE(TooManyGroups("a,b,c,d,e,f,g"));
  EXPECT_FALSE(BreaksLine("Hello there"));
  EXPECT_TRUE(BreaksLine("Hello\r\nNewsgroups: alt.spam"));
  EXPECT_TRUE(BreaksLine("x\ny"));
  EXPECT_TRUE(BreaksLine("x\ry"));  // a bare CR ends a line for many a server
  EXPECT_TRUE(BreaksLine(std::string_view("x\0y", 3)));
}

TEST(NewArticleTest, LineCount) {
  EXPECT_EQ(ArticleLineCount("one", 0, 0), 1);
  // Two LFs make three lines, the last one empty, and the signature adds four.
  EXPECT_EQ(ArticleLineCount("one\ntwo\n", 4, 0), 7);
  EXPECT_EQ(ArticleLineCount("", 0, 6), 7);
}

// The header part of an article: its lines up to the empty one, without their CR LF.
std::vector<std::string> HeaderLinesOf(const std::string& article) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < article.size()) {
    const size_t end = article.find("\r\n", pos);
    // An empty line is found as a CR LF right at `pos`; it ends the header, so the body is never
    // read as header lines.
    if (end == std::string::npos || end == pos) break;
    lines.push_back(article.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// The header named `name` unfolded: its line and the lines after it that begin with a blank.
std::string Unfolded(const std::vector<std::string>& lines, const std::string& name) {
  std::string value;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].compare(0, name.size(), name) != 0) continue;
    value = lines[i];
    // The blank stays when the lines are joined, because folding only put a line end before it.
    // The result is therefore the header line as it was before folding.
    while (i + 1 < lines.size() && (lines[i + 1][0] == ' ' || lines[i + 1][0] == '\t')) {
      value += lines[++i];
    }
    break;
  }
  return value;
}

// Header lines of any length once went out as typed (RFC 5322 allows 998 octets; RFC 2047
// 76 for a line of encoded words), and a NUL typed into a field cut the value silently.
TEST(NewArticleTest, LongHeaderLinesAreFoldedAndWhatCannotGoOutIsRefused) {
  // With their header names, words (1093 characters) and references (1249) both pass the 998 limit
  // and have to be folded. The umlauts make 558 bytes, more than twelve encoded words of 45 bytes
  // can hold.
  std::string words, references, umlauts;
  for (int i = 0; i < 150; ++i) words += "word" + std::to_string(i) + " ";
  words += "end";
  for (int i = 0; i < 60; ++i) references += (i ? " <ref." : "<ref.") + std::to_string(i) + "@example.org>";
  for (int i = 0; i < 300; ++i) umlauts += i % 7 == 6 ? " " : "ä";
  // The two long runs of 'w' stand on either side of the limit. "Subject: " takes 9 characters, so
  // 989 more make exactly 998 and go out whole, while 1000 make 1009, with no blank in the value
  // to cut at. The NUL case gives its length, since the string would otherwise end at the NUL.
  struct Case {
    const char* what;
    std::string subject;
    std::string references;
    const char* refusal;  // a part of the reason, or empty when it goes out
  } cases[] = {
      {"short", "Hello", "", ""},
      {"long words", words, "", ""},
      {"many references", "Re: x", references, ""},
      {"encoded words", umlauts, "", ""},
      {"one word too long", std::string(1000, 'w'), "", "Subject has a word too long"},
      {"exactly 998", std::string(998 - 9, 'w'), "", ""},
      {"NUL", std::string("Nul\0rest", 8), "", "Subject holds a NUL character"},
      {"bare CR", "one\rtwo", "", "Subject must be one line"},
      {"LF in References", "x", "<a@b>\nPath: x", "References must be one line"},
  };
  for (const Case& c : cases) {
    ArticleFields f = Fields();
    f.subject = c.subject;
    f.references = c.references;
    // Starts with a text so that the check for "" below proves that FormatNewArticle clears it
    // when nothing is wrong.
    std::string refusal = "unset";
    const std::string article = FormatNewArticle(f, &refusal);
    // A refused article is not looked at any further; only the reason counts.
    if (*c.refusal != '\0') {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
      continue;
    }
    EXPECT_EQ(refusal, "") << c.what;
    const std::vector<std::string> lines = HeaderLinesOf(article);
    const bool encoded = !IsAscii(c.subject);
    for (const std::string& line : lines) {
      // A line of encoded words keeps to 76, but for the first, which holds the name too.
      const bool continued = line[0] == ' ';
      // In the umlaut case the first encoded word holds 45 bytes and is 72 characters long, so the
      // Subject's first line has 9 + 72 = 81. A continued line with such a word has 1 + 72 = 73.
      EXPECT_LE(line.size(), encoded && continued ? 76u : 998u) << c.what << ": " << line;
      EXPECT_FALSE(line.empty() || line.find_first_not_of(" \t") == std::string::npos) << c.what;
    }
    const std::string subject = Unfolded(lines, "Subject: ");
    if (!encoded) EXPECT_EQ(subject, "Subject: " + c.subject) << c.what;
    if (encoded) EXPECT_EQ(subject, "Subject: " + EncodeHeaderWords(c.subject)) << c.what;
    if (!c.references.empty()) {
      EXPECT_EQ(Unfolded(lines, "References: "), "References: " + c.references);
    }
    // The 9 is the length of "Subject: ". Up to 998 characters the line must stand in the article
    // unfolded, even though it is longer than the 78 used for folded pieces.
    if (c.subject.size() + 9 <= 998 && !encoded) {
      EXPECT_NE(article.find("\r\nSubject: " + c.subject + "\r\n"), std::string::npos) << c.what;
    }
  }
}

// A binary's Lines once counted size / 48 + 1 + 5 where the encoding writes the begin line,
// its data lines, the zero-count line and "end": a 100-byte file under an empty body gave 7
// lines and "Lines: 9".
TEST(NewArticleTest, LinesCountsTheLinesSent) {
  for (size_t size : {0u, 1u, 10u, 47u, 48u, 96u, 100u, 1000u}) {
    // The bodies are empty, without a last LF and with one, since the first LF of the encoding
    // ends whatever line the body left open.
    for (const std::string body : {"", "A file.", "two\nlines\n"}) {
      for (bool signed_ : {false, true}) {
        const std::string encoding = UUEncode("picture.bin", std::string(size, 'x'));
        const SignatureBlock sig = signed_ ? MakeSignatureBlock("Ann\nhttps://example.org\n")
                                           : SignatureBlock{};
        const int lines = ArticleLineCount(body, sig.lines, AppendedLineCount(encoding));
        const std::string sent = DotStuffedBody(body + sig.text + encoding);
        // The closing "." line is not part of the body, hence the - 1. With n LFs in body,
        // signature and encoding together, n + 1 lines are sent, and ArticleLineCount must reach
        // the same sum from its three parts.
        const int sentLines = static_cast<int>(std::count(sent.begin(), sent.end(), '\n')) - 1;
        EXPECT_EQ(lines, sentLines) << size << " bytes, body \"" << body << "\"";
      }
    }
  }
}

TEST(NewArticleTest, NonAsciiArticleCarriesMimeAndEncodedWords) {
  ArticleFields f = Fields();
  f.from = "Jürgen Müller <jm@example.org>";
  f.subject = "Grüße";
  f.body = "Schöne Grüße";
  const std::string article = FormatNewArticle(f);
  // The name is 15 bytes in UTF-8 and gives 20 base64 digits without padding. Its blank is inside
  // the encoded word, and the address stays readable.
  EXPECT_NE(article.find("From: =?UTF-8?B?SsO8cmdlbiBNw7xsbGVy?= <jm@example.org>\r\n"),
            std::string::npos) << article;
  // Seven bytes leave one over in the last group of three, hence the "==".
  EXPECT_NE(article.find("Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n"), std::string::npos);
  EXPECT_NE(article.find("X-Newsreader: Orvik 1.0b (Linux)\r\nMIME-Version: 1.0\r\n"
                         "Content-Type: text/plain; charset=UTF-8\r\n"
                         "Content-Transfer-Encoding: 8bit\r\n\r\nSchöne Grüße\r\n.\r\n"),
            std::string::npos);
}

TEST(NewArticleTest, LongEncodedSubjectIsSplitIntoWordsAtCharacters) {
  std::string subject;
  for (int i = 0; i < 40; ++i) subject += "ä";  // 80 bytes
  const std::string encoded = EncodeHeaderWords(subject);
  size_t words = 0;
  size_t pos = 0;
  while (pos < encoded.size()) {
    // Base64 has no blanks, so each blank found here separates two encoded words.
    size_t end = encoded.find(' ', pos);
    if (end == std::string::npos) end = encoded.size();
    EXPECT_LE(end - pos, 75u);
    EXPECT_EQ(encoded.substr(pos, 10), "=?UTF-8?B?");
    ++words;
    pos = end + 1;
  }
  // The first word takes 22 letters and the second the other 18, which are 36 bytes.
  EXPECT_EQ(words, 2u);
  // 44 bytes (22 characters) in the first word: the 23rd would split past 45 bytes.
  EXPECT_EQ(encoded.substr(0, encoded.find(' ')).size(), 10u + 60u + 2u);
}

}  // namespace
