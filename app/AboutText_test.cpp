// The About and Help texts and how their spans are styled.
#include "app/AboutText.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/interface/TextView.h"

namespace {

// Splits at LF and keeps blank lines, but a final LF would not add an empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The Download line once gave a placeholder address; Orvik has none, and says where to look.
constexpr char kDownloadLine[] =
    "No download address: Orvik is built from its sources, see README.md (Orvik Home).";

// Pins the text line by line, including the version: a new ORVIK_VERSION needs "Orvik 1.0b"
// changed here, in the span test and in the probes below.
TEST(AboutText, AboutTextLinesInOrderEndingWithWhereToGetOrvik) {
  const std::vector<std::string> expected = {
      " Orvik - Usenet Newsreader.",
      "",
      "Orvik is a Usenet newsreader, written for Linux.",
      "It displays news by thread, has Spell Checking,",
      "killfiling and UUDecode.It's written in accordance",
      "with RFC-977, RFC-1036 and RFC-2980.",
      "Orvik supports INN, using XOVER when available.",
      "",
      "Version:",
      "Orvik 1.0b",
      "Linux Binary.",
      "",
      "Download:",
      kDownloadLine,
  };
  EXPECT_EQ(Lines(STR_ABOUT), expected);
  // No address that leads nowhere, in either text.
  for (const char* text : {STR_ABOUT, STR_HELP}) {
    EXPECT_EQ(std::string(text).find("example."), std::string::npos) << text;
    EXPECT_EQ(std::string(text).find("http"), std::string::npos) << text;
  }
}

// The expected strings are joined from pieces that break elsewhere than those in STR_HELP; only
// the LFs decide what counts as one line.
TEST(AboutText, HelpTextLinesInOrderEndingWithTheReadme) {
  std::vector<std::string> lines = Lines(STR_HELP);
  const std::vector<std::string> expected = {
      " Orvik - Usenet Newsreader.",
      "",
      "The main points to remember when configuring and using Orvik, are, to enter your "
      "newserver's address in Config->Server and Auth->Newserver",
      "as host, host:port, nntps://host[:port] for TLS (port 563), or an IPv6 address in "
      "brackets, [2001:db8::1]:119 or [::1]",
      "and not do not enter username and pasword unless you know it is required. Enter your name "
      "or nick and a mail address in Config->User ID info",
      "and select groups to read by 'subscribing' them in Config->Groups Control",
      "Spell Check needs a lexicon, $HOME/orvik/lexicon, one word per line with its first "
      "letter upper case: make one from Debian's wamerican word list with "
      "scripts/lexicon-from-wordlist.sh /usr/share/dict/american-english > ~/orvik/lexicon",
      "Reading with the keyboard, in the reader: Space pages down and at the end of an article "
      "reads on to the next unread one (of the thread, then the group, then the next group, asked "
      "first); Backspace pages back; n and p the next and previous unread article; N and P the "
      "next and previous article of the thread (Next and Prev); k marks the thread read and goes "
      "on to the next thread; h shows every header line or only From, Subject, Date and "
      "Newsgroups; Return or Escape closes the reader.",
      "In the thread list: Return or Space opens a thread's first unread article in the reader, "
      "the arrow keys move, Backspace goes from a thread's articles back to the threads.",
      "",
      "For real detailed help, read the manual page orvik(1) (man orvik) it should have come "
      "with Orvik",
  };
  // Stops the test on a wrong count, so that lines.end() - 1 and lines.back() below are never used
  // on an empty list. The extra one is the closing README line, compared on its own.
  ASSERT_EQ(lines.size(), expected.size() + 1);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), expected);
  EXPECT_EQ(lines.back(),
            "Orvik Home opens its README.md, which came with it too and says how to build and "
            "install Orvik.");
}

// "Orvik Home" opens the README found beside the program: the installed one under
// <prefix>/share/doc/orvik first, then the source tree's for a program in its build folder,
// inside the source tree or anywhere else.
TEST(AboutText, HomeDocumentIsTheReadmeBesideTheProgram) {
  namespace fs = std::filesystem;
  // mkdtemp overwrites the X's in place, so this has to be a writable array; afterwards it holds
  // the name of the new folder.
  char pattern[] = "/tmp/orvik-home-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  // Makes the parent folders first, because ofstream does not create them. The unnamed stream is
  // closed at the end of its statement, so the file is complete before anything looks for it.
  auto touch = [](const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "# Orvik\n";
  };
  // Each folder below the root stands for one layout, so that no layout's candidates can reach a
  // README belonging to another.
  const fs::path installed = root / "usr/share/doc/orvik/README.md";
  touch(root / "usr/bin/orvik");
  touch(installed);
  const fs::path source = root / "src/README.md";
  touch(root / "src/build/orvik");
  touch(source);
  // No README is put in any of the three places searched for this program, which is the "not
  // found" case.
  touch(root / "bare/bin/orvik");
  // A build folder outside the source tree holds a link to the source tree's README: the
  // README there was not found, as the About box test run from such a folder showed.
  touch(root / "elsewhere/build/orvik");
  fs::create_symlink(source, root / "elsewhere/build/README.md");
  // A folder of that name is no README.
  fs::create_directories(root / "odd/share/doc/orvik/README.md");
  // The first candidate exists here but is a directory, so it is passed over; the other two are
  // missing and the result is "".
  touch(root / "odd/bin/orvik");

  EXPECT_EQ(FindHomeDocument((root / "usr/bin/orvik").string()), installed.string());
  // From src/build the first candidate, src/share/doc/orvik/README.md, is missing and the second,
  // src/README.md, is taken.
  EXPECT_EQ(FindHomeDocument((root / "src/build/orvik").string()), source.string());
  // The expected path is the link's target, not the link: the search resolves links before it
  // returns.
  EXPECT_EQ(FindHomeDocument((root / "elsewhere/build/orvik").string()), source.string());
  EXPECT_EQ(FindHomeDocument((root / "bare/bin/orvik").string()), "");
  EXPECT_EQ(FindHomeDocument((root / "odd/bin/orvik").string()), "");
  EXPECT_EQ(FindHomeDocument(""), "");
  // Both layouts: the installed README wins.
  touch(root / "usr/README.md");
  // usr/README.md is the second candidate for a program in usr/bin, so this result depends on the
  // order of the search.
  EXPECT_EQ(FindHomeDocument((root / "usr/bin/orvik").string()), installed.string());
  // The checks above are EXPECTs, which do not end the test, so a failed one still gets here and
  // the folder is removed.
  fs::remove_all(root);
}

// A span with its offsets replaced by the words they cover. All three members take part in the
// comparison, and the colour includes its alpha.
struct SpanText {
  std::string covered;
  float size;
  rgb_color color;
  bool operator==(const SpanText&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// SpanText. The channels are cast to int because they would otherwise print as characters. Alpha
// is compared but not printed.
void PrintTo(const SpanText& s, std::ostream* out) {
  *out << "{\"" << s.covered << "\" size " << s.size << " rgb(" << int(s.color.red) << ","
       << int(s.color.green) << "," << int(s.color.blue) << ")}";
}

// What each span covers, so that a case reads as the words styled.
std::vector<SpanText> Covered(const std::string& text, const std::vector<TextSpan>& spans) {
  std::vector<SpanText> out;
  for (const TextSpan& span : spans) {
    // Every span is checked for the plain, not fixed-width, font and for offsets that are in order
    // and inside the text; the cases below then need to state only words, size and colour.
    EXPECT_FALSE(span.font.IsFixed());
    EXPECT_LE(0, span.start);
    EXPECT_LE(span.start, span.end);
    EXPECT_LE(static_cast<size_t>(span.end), text.size());
    out.push_back(
        SpanText{text.substr(span.start, span.end - span.start), span.font.Size(), span.color});
  }
  return out;
}

// Written out again instead of using kAboutBlue and kAboutRed, so that a changed colour in the
// program shows up as a failure.
const rgb_color kBlue{0, 0, 150, 255};
const rgb_color kRed{160, 0, 0, 255};
// A function and not a constant, so that be_plain_font is read while a test runs and not during
// static initialisation.
float PlainSize() { return be_plain_font->Size(); }

// The blue stretches begin with the LF that ends the heading's own line and stop before the LF of
// their last line. The order is that of the calls in AboutTextRuns: title, "Version:",
// "Download:".
TEST(AboutText, AboutSpansOfTheRealText) {
  std::vector<SpanText> expected = {
      {" Orvik - Usenet Newsreader.", 11, kBlue},
      {"Version:", PlainSize(), kRed},
      {"\nOrvik 1.0b\nLinux Binary.", PlainSize(), kBlue},
      {"Download:", PlainSize(), kRed},
      {"\n" + std::string(kDownloadLine), PlainSize(), kBlue},
  };
  EXPECT_EQ(Covered(STR_ABOUT, AboutTextRuns(STR_ABOUT)), expected);
  std::vector<SpanText> help = {{" Orvik - Usenet Newsreader.", 11, kBlue}};
  EXPECT_EQ(Covered(STR_HELP, HelpTextRuns(STR_HELP)), help);
}

// A span whose line break or word is missing is left unstyled; the others stay.
TEST(AboutText, MissingWordsLeaveTheirSpansOut) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<SpanText> expected;
  };
  // In "Title\nVersion:\n1\n2\n3" the "3" stays unstyled, as the heading takes two lines. In
  // "Title\nVersion:\nonly" the word ends at 14 and the second line break is missing, so the blue
  // span runs to the text's end at 19.
  const std::vector<Case> cases = {
      {"empty text", "", {}},
      {"no line break", "Title only", {}},
      {"no Version:",
       "Title\nDownload:\nhttp://a/",
       {{"Title", 11, kBlue},
        {"Download:", PlainSize(), kRed},
        {"\nhttp://a/", PlainSize(), kBlue}}},
      {"no Download:",
       "Title\nVersion:\n1\n2\n3",
       {{"Title", 11, kBlue}, {"Version:", PlainSize(), kRed}, {"\n1\n2", PlainSize(), kBlue}}},
      {"Version: with one line after it",
       "Title\nVersion:\nonly",
       {{"Title", 11, kBlue}, {"Version:", PlainSize(), kRed}, {"\nonly", PlainSize(), kBlue}}},
      {"words at the very end",
       "Title\nVersion:",
       {{"Title", 11, kBlue}, {"Version:", PlainSize(), kRed}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Covered(c.text, AboutTextRuns(c.text)), c.expected);
  }
  EXPECT_TRUE(HelpTextRuns("no break").empty());
}

// Checks the last stage, from spans to the view. The text is set before the spans are applied,
// because their offsets refer to it.
TEST(AboutText, ApplyingTheSpansStylesTheTextView) {
  BTextView view(BRect(0, 0, 300, 100), "text", BRect(0, 0, 300, 100));
  view.SetStylable(true);
  view.SetText(STR_ABOUT);
  ApplyTextRuns(&view, AboutTextRuns(STR_ABOUT));
  const std::string text = STR_ABOUT;
  struct Probe {
    // The place to look at is given as words; only the style of their first character is read.
    std::string at;
    float size;
    rgb_color color;
  };
  BFont unstyledFont;
  rgb_color unstyled;
  // This line lies between the title and "Version:", where no span reaches. The test asks only
  // that it is neither blue nor red and leaves the default colour open.
  view.GetFontAndColor(static_cast<int32_t>(text.find("Orvik is a Usenet")), &unstyledFont,
                       &unstyled);
  EXPECT_NE(unstyled, kBlue);
  EXPECT_NE(unstyled, kRed);
  // "\nOrvik 1.0b" starts with the LF on purpose: it probes the first byte of the blue span.
  // "Linux Binary" probes the second line under "Version:".
  const Probe probes[] = {
      {"Orvik - Usenet", 11, kBlue},    {"\nOrvik 1.0b", PlainSize(), kBlue},
      {"Version:", PlainSize(), kRed},  {"Linux Binary", PlainSize(), kBlue},
      {"Download:", PlainSize(), kRed}, {kDownloadLine, PlainSize(), kBlue},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.at);
    size_t offset = text.find(p.at);
    // Ends the test if the words are gone from the text, before npos could be cast to a
    // meaningless offset.
    ASSERT_NE(offset, std::string::npos);
    BFont font;
    rgb_color color;
    view.GetFontAndColor(static_cast<int32_t>(offset), &font, &color);
    EXPECT_EQ(font.Size(), p.size);
    EXPECT_EQ(color, p.color);
  }
}

}  // namespace
