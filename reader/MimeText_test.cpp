#include "reader/MimeText.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool IsUtf8(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// The three forms the article text reaches the reader in: as stored (every CR a blank, the body
// framed by the rest of the header block's end line and the body's end line), with the CRs
// taken out, and with CR LF kept.
enum class LineEnds { kStored, kBare, kCrLf };

std::string InForm(std::string_view text, LineEnds form) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      if (form == LineEnds::kStored) out += ' ';
      if (form == LineEnds::kCrLf) out += '\r';
    }
    out += c;
  }
  return out;
}

std::string StoredBody(std::string_view body) { return " \n" + InForm(body, LineEnds::kStored) + "  \n"; }

struct BodyCase {
  const char* name;
  const char* header;
  const char* body;
  const char* shown;
};

class BodyForDisplayTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodyForDisplayTest, DecodesInEveryLineEndForm) {
  const BodyCase& c = GetParam();
  EXPECT_EQ(BodyForDisplay(InForm(c.header, LineEnds::kStored), StoredBody(c.body)), c.shown)
      << "stored";
  EXPECT_EQ(BodyForDisplay(InForm(c.header, LineEnds::kBare), c.body), c.shown) << "bare LF";
  EXPECT_EQ(BodyForDisplay(InForm(c.header, LineEnds::kCrLf), InForm(c.body, LineEnds::kCrLf)),
            c.shown)
      << "CR LF";
}

const char kQp[] = "Content-Transfer-Encoding: quoted-printable\n";
const char kBase64[] = "Content-Transfer-Encoding: base64\n";

INSTANTIATE_TEST_SUITE_P(
    Bodies, BodyForDisplayTest,
    ::testing::Values(
        BodyCase{"QuotedPrintableUtf8",
                 "Subject: t\nMIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
                 "Content-Transfer-Encoding: quoted-printable\n",
                 "Gr=C3=BC=C3=9Fe aus K=C3=B6ln, =\nund mehr\nx =3D y\n",
                 "Grüße aus Köln, und mehr\nx = y\n"},
        BodyCase{"QuotedPrintableLatin1",
                 "MIME-Version: 1.0\nContent-Type: text/plain; charset=iso-8859-1\n"
                 "Content-Transfer-Encoding: Quoted-Printable\n",
                 "Gr=FC=DFe, caf=E9\n", "Grüße, café\n"},
        BodyCase{"Base64Utf8",
                 "MIME-Version: 1.0\nContent-Type: text/plain; charset=\"utf-8\"\n"
                 "Content-Transfer-Encoding: base64\n",
                 "R3LDvMOfZSwgV2Vs\ndAp6d2VpdGUgWmVpbGUK\n", "Grüße, Welt\nzweite Zeile\n"},
        BodyCase{"Base64Latin1",
                 "MIME-Version: 1.0\nContent-Type: text/plain; charset=ISO-8859-1\n"
                 "Content-Transfer-Encoding: base64\n",
                 "R3L832UsIFdlbHQKendlaXRlIFplaWxlCg==\n", "Grüße, Welt\nzweite Zeile\n"},
        BodyCase{"DeclaredWindows1252EightBit",
                 "Content-Type: text/plain; charset=windows-1252\n"
                 "Content-Transfer-Encoding: 8bit\n",
                 "\x93quoted\x94 \x80 5\n", "“quoted” € 5\n"},
        // Charsets whose bytes windows-1252 reads as other letters: only a conversion from
        // the declared charset shows them right.
        BodyCase{"DeclaredIso88592EightBit",
                 "Content-Type: text/plain; charset=iso-8859-2\n"
                 "Content-Transfer-Encoding: 8bit\n",
                 "Za\xbf\xf3\xb3\xe6 g\xea\xb6l\xb1 ja\xbc\xf1\n", "Zażółć gęślą jaźń\n"},
        BodyCase{"QuotedPrintableKoi8r",
                 "MIME-Version: 1.0\nContent-Type: text/plain; charset=KOI8-R\n"
                 "Content-Transfer-Encoding: quoted-printable\n",
                 "=F0=D2=C9=D7=C5=D4, =CD=C9=D2\n", "Привет, мир\n"},
        BodyCase{"NoCharsetValidUtf8", "Subject: t\n", "naïve café\n> quoted\n",
                 "naïve café\n> quoted\n"},
        BodyCase{"NoCharsetWindows1252", "Subject: t\n", "\x93quoted\x94 caf\xe9 \x80 5\n",
                 "“quoted” café € 5\n"},
        BodyCase{"UnknownCharsetValidUtf8",
                 "Content-Type: text/plain; charset=x-no-such-charset\n", "Köln\n", "Köln\n"},
        BodyCase{"MultipartFirstPlainPart",
                 "MIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=\"b1\"\n",
                 "This is a multi-part message.\n"
                 "--b1\nContent-Type: text/html; charset=utf-8\n\n<p>html</p>\n"
                 "--b1\nContent-Type: text/plain; charset=iso-8859-1\n"
                 "Content-Transfer-Encoding: quoted-printable\n\nK=F6ln\n"
                 "--b1\nContent-Type: text/plain\n\nsecond plain part\n"
                 "--b1--\n",
                 "Köln"},
        BodyCase{"NestedMultipart",
                 "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=outer\n",
                 "--outer\nContent-Type: multipart/alternative; boundary=inner\n\n"
                 "--inner\nContent-Type: text/plain; charset=utf-8\n"
                 "Content-Transfer-Encoding: base64\n\nR3LDvMOfZQ==\n--inner--\n"
                 "--outer\nContent-Type: application/octet-stream\n\nAAAA\n--outer--\n",
                 "Grüße"}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

// Blanks inside a quoted-printable or base64 line stay content; only line ends lose them.
TEST(BodyForDisplayTest, KeepsBlanksInsideLines) {
  EXPECT_EQ(BodyForDisplay(std::string("Content-Type: text/plain; charset=utf-8\n") + kQp,
                           "a  b=20\n  indented\n"),
            "a  b \n  indented\n");
  EXPECT_EQ(BodyForDisplay(std::string("Content-Type: text/plain; charset=utf-8\n") + kBase64,
                           "IGEgIGIg\n"),
            " a  b ");
}

// A header line of nothing but NULs (and the blanks of its CR) is no end of the headers: the
// header lines after it stay headers and out of the body shown.
TEST(BodyForDisplayTest, HeaderLineOfNulsIsNoEndOfTheHeaders) {
  const std::string declared = "Content-Type: text/plain; charset=iso-8859-2 \n";
  for (const std::string& first :
       {std::string("\0\0\0 \n", 5), std::string("\0 \0 \n", 5), std::string("\0\n", 2)}) {
    EXPECT_EQ(BodyForDisplay(first + "Subject: s \n" + declared, " \nZa\xbf\xf3\xb3\xe6 \n  \n"),
              "Zażółć\n");
  }
}

// Bidirectional controls are shown for what they are, and terminal escapes lose their control
// characters, in a plain body and in a decoded one alike.
TEST(BodyForDisplayTest, BidiControlsAreShownAndControlCharactersLeftOut) {
  const std::string shown = "see <U+202E>gnp.sh and [31mred\n";
  EXPECT_EQ(BodyForDisplay("Subject: s \n", " \nsee \u202Egnp.sh and \x1b[31mred \n  \n"), shown);
  EXPECT_EQ(BodyForDisplay(std::string("Content-Type: text/plain; charset=utf-8\n") + kQp,
                           "see =E2=80=AEgnp.sh and =1B[31mred\n"),
            shown);
  EXPECT_EQ(BodyForDisplay("Subject: s\n", "tab\tkept\n\xc2\x9b" "2J\n"), "tab\tkept\n2J\n");
}

// A body whose structure promises more than it holds, or holds nothing readable, is still shown
// as valid UTF-8 and never brings the reader down.
TEST(BodyForDisplayTest, MalformedArticlesGiveValidText) {
  const std::vector<std::pair<std::string, std::string>> articles = {
      {"", ""},
      {"Content-Transfer-Encoding: base64\n", "R3L%%%\x01\xff==\n=="},
      {"Content-Transfer-Encoding: quoted-printable\n", "=\n=4\n=ZZ=\xff\n="},
      {"Content-Type: multipart/mixed; boundary=x\n", "--x\n--x\n--x--\n--x\n"},
      {"Content-Type: multipart/mixed\n", "no boundary at all\n"},
      {"Content-Type: text/plain; charset=\n", "\xc3\n"},
      {"Content-Type: ;;;=\"\n", "text\n"},
      {"Content-Type: text/html\n", "<b>\xe9</b>\n"},
      {"no colon here\n\n\nSubject: x\n", std::string("nul\0byte\n", 9)},
      {std::string(5000, 'A'), std::string(5000, '=')},
  };
  for (const auto& [header, body] : articles) {
    EXPECT_TRUE(IsUtf8(BodyForDisplay(header, body))) << header;
  }
  // Multiparts nested far deeper than any reader looks.
  std::string nested;
  for (int i = 0; i < 2000; ++i) {
    nested += "--b" + std::to_string(i) +
              "\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i + 1) + "\n\n";
  }
  EXPECT_TRUE(IsUtf8(BodyForDisplay("Content-Type: multipart/mixed; boundary=b0\n", nested)));

  // Random bytes around MIME words, from a fixed seed.
  std::mt19937 random(11);
  const std::vector<std::string> words = {"Content-Type: ", "multipart/mixed; boundary=q\n",
                                          "--q\n",          "text/plain; charset=latin1\n",
                                          "base64\n",       "Content-Transfer-Encoding: ",
                                          "=C3",            "\n\n"};
  for (int round = 0; round < 200; ++round) {
    std::string header, body;
    for (int i = 0; i < 12; ++i) {
      std::string& into = (random() % 2) ? header : body;
      if (random() % 3 == 0) {
        into += words[random() % words.size()];
      } else {
        into += static_cast<char>(random() % 256);
      }
    }
    EXPECT_TRUE(IsUtf8(BodyForDisplay(header, body)));
  }
}

struct HeaderCase {
  const char* value;
  const char* shown;
};

class DecodeHeaderTextTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(DecodeHeaderTextTest, Decodes) {
  EXPECT_EQ(DecodeHeaderText(GetParam().value), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DecodeHeaderTextTest,
    ::testing::Values(
        // Subjects: B and Q words, mixed with plain text, adjacent words joined.
        HeaderCase{"=?UTF-8?B?R3LDvMOfZQ==?=", "Grüße"},
        HeaderCase{"Re: =?iso-8859-1?q?Caf=E9_au_lait?= today", "Re: Café au lait today"},
        HeaderCase{"=?utf-8?q?K=C3=B6ln?= =?utf-8?q?_und_mehr?=", "Köln und mehr"},
        // From: the name in a word, the address as it stands.
        HeaderCase{"=?ISO-8859-1?Q?Andr=E9?= Pirard <pirard@example.org>",
                   "André Pirard <pirard@example.org>"},
        HeaderCase{"\"=?utf-8?b?0JjQstCw0L0=?=\" <ivan@example.ru>", "\"Иван\" <ivan@example.ru>"},
        // No words: plain ASCII and valid UTF-8 as they are, other bytes as windows-1252.
        HeaderCase{"plain subject =? not a word", "plain subject =? not a word"},
        HeaderCase{"  Re:  two  blanks ", "  Re:  two  blanks "},
        HeaderCase{"naïve", "naïve"}, HeaderCase{"caf\xe9 \x93ok\x94", "café “ok”"},
        // A decoded line break would split a row.
        HeaderCase{"=?utf-8?q?two=0Alines?=", "two lines"}, HeaderCase{"", ""}));

TEST(DecodeHeaderTextTest, MalformedValuesGiveValidText) {
  const std::vector<std::string> values = {
      "=?", "=?utf-8?", "=?utf-8?q?", "=?x-unknown?q?caf=E9?=", "=?utf-8?b?wA==?=",
      "=?utf-8*en?q?a?=", "=?utf-8?b?!!!?=", std::string("a\0b", 3), std::string(3000, '='),
      "=?utf-8?q?" + std::string(3000, '\xff') + "?="};
  for (const std::string& value : values) {
    const std::string shown = DecodeHeaderText(value);
    EXPECT_TRUE(IsUtf8(shown)) << value;
    EXPECT_EQ(shown.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << value;
  }
}

// The row fast path gives what decoding would, and copies nothing for plain ASCII.
TEST(HeaderTextForDisplayTest, DecodesOnlyWhatNeedsIt) {
  for (std::string_view value :
       {"plain subject", "Re: =?utf-8?q?K=C3=B6ln?=", "caf\xe9", "naïve", "tab\there", ""}) {
    std::string decoded;
    const std::string_view shown = HeaderTextForDisplay(value, &decoded);
    EXPECT_EQ(shown, DecodeHeaderText(value)) << value;
  }
  std::string decoded = "untouched";
  const std::string_view plain = "Re: plain subject";
  EXPECT_EQ(HeaderTextForDisplay(plain, &decoded).data(), plain.data());
  EXPECT_EQ(decoded, "untouched");

  // The check reads eight bytes at a time: each kind of byte at every place of a word and its
  // tail. Blanks and "~" (the ends of printable ASCII) and a lone "=" need no decoding; control
  // characters, DEL and 8-bit bytes do.
  for (size_t at = 0; at < 20; ++at) {
    for (char c : {' ', '~', '='}) {
      std::string value(20, 'a');
      value[at] = c;
      EXPECT_EQ(HeaderTextForDisplay(value, &decoded).data(), value.data()) << at << c;
    }
    for (char c : {'\x01', '\x1f', '\x7f', '\x80', '\xff'}) {
      std::string value(20, 'a');
      value[at] = c;
      const std::string_view shown = HeaderTextForDisplay(value, &decoded);
      EXPECT_NE(shown, value) << at << " " << int(c);
      EXPECT_EQ(shown, DecodeHeaderText(value));
    }
  }
}

}  // namespace
