#include "binaries/MimeAttachment.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/storage/ScratchDirectory.h"
#include "tests/support/BinaryFixtures.h"
#include "tests/support/MimeFixtures.h"

namespace {

using binary_fixtures::Bytes;
using mime_fixtures::Base64Lines;

// The three forms a decoder meets: the stored article (header lines, ". ", body lines each with
// a blank where CR was, a line of two blanks), the message with LF ends and with CR LF ends.
// `message` is header lines, an empty line and the body, with LF ends.
enum class Form { kStored, kLf, kCrLf };

std::string InForm(const std::string& message, Form form) {
  if (form == Form::kLf) return message;
  std::string out;
  const size_t blank = message.find("\n\n");
  for (size_t at = 0; at < message.size();) {
    size_t lf = message.find('\n', at);
    if (lf == std::string::npos) lf = message.size();
    const std::string line = message.substr(at, lf - at);
    if (form == Form::kCrLf) {
      out += line + "\r\n";
    } else if (at == blank + 1) {
      out += ". \n";
    } else {
      out += line + " \n";
    }
    at = lf + 1;
  }
  return form == Form::kStored ? out + "  \n" : out;
}

const std::string kHead =
    "From: Poster <poster@example.org>\nNewsgroups: alt.test\nSubject: Pictures\n"
    "MIME-Version: 1.0\n";

// A multipart/mixed message with boundary "=-b1" of the given parts (each its headers, an empty
// line and its body).
std::string Multipart(std::initializer_list<std::string> parts, bool closed = true) {
  std::string message = kHead +
                        "Content-Type: multipart/mixed;\n boundary=\"=-b1\"\n\n"
                        "This is a MIME message.\n";
  for (const std::string& part : parts) message += "--=-b1\n" + part;
  return closed ? message + "--=-b1--\nepilogue\n" : message;
}

std::string Base64Part(const std::string& headers, const std::string& bytes) {
  return "Content-Type: application/octet-stream\n" + headers +
         "Content-Transfer-Encoding: base64\n\n" + Base64Lines(bytes);
}

const std::string kTextPart =
    "Content-Type: text/plain; charset=UTF-8\n\nHere is the picture.\n-- \nsig\n";

TEST(MimeAttachment, TextAndBase64ImageInEveryForm) {
  const std::string image = Bytes(5000, 7);
  const std::string message =
      Multipart({kTextPart,
                 "Content-Type: image/png; name=\"photo.png\"\nContent-Disposition: attachment; "
                 "filename=\"photo.png\"\nContent-Transfer-Encoding: base64\n\n" +
                     Base64Lines(image)});
  for (Form form : {Form::kStored, Form::kLf, Form::kCrLf}) {
    SCOPED_TRACE(static_cast<int>(form));
    MimeAttachments found = FindMimeAttachments(InForm(message, form));
    ASSERT_EQ(found.files.size(), 1u);
    EXPECT_EQ(found.files[0].status, DecodeStatus::kDecoded) << found.files[0].problem;
    EXPECT_EQ(found.files[0].name, "photo.png");
    EXPECT_EQ(found.files[0].bytes, image);
    EXPECT_EQ(found.leftOut, 0u);
  }
}

TEST(MimeAttachment, TheNameComesFromTheDispositionOrElseTheContentType) {
  struct Case {
    std::string headers, name;
  } cases[] = {
      {"Content-Type: image/gif; name=\"type.gif\"\n"
       "Content-Disposition: attachment; filename=\"disposition.gif\"\n",
       "disposition.gif"},
      {"Content-Type: image/gif; name=\"type.gif\"\nContent-Disposition: attachment\n", "type.gif"},
      {"Content-Type: image/gif; name=type.gif\n", "type.gif"},
      // RFC 2231: continuations, a charset, both together.
      {"Content-Disposition: attachment;\n filename*0=\"a rather long \";\n"
       " filename*1=\"file name.bin\"\n",
       "a rather long file name.bin"},
      {"Content-Disposition: attachment; filename*=iso-8859-1''caf%E9.txt\n", "caf\xc3\xa9.txt"},
      {"Content-Disposition: attachment;\n filename*0*=UTF-8''J%C3%B6;\n filename*1*=rg.txt\n",
       "J\xc3\xb6rg.txt"},
      // An RFC 2047 word, as many mailers write names, and 8-bit bytes of no declared charset.
      {"Content-Type: application/zip; name=\"=?UTF-8?Q?J=C3=B6rg.zip?=\"\n", "J\xc3\xb6rg.zip"},
      {"Content-Disposition: attachment; filename=\"caf\xe9.bin\"\n", "caf\xc3\xa9.bin"},
  };
  const std::string bytes = "some bytes\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    const std::string part =
        c.headers + "Content-Transfer-Encoding: base64\n\n" + Base64Lines(bytes);
    MimeAttachments found =
        FindMimeAttachments(InForm(Multipart({kTextPart, part}), Form::kStored));
    ASSERT_EQ(found.files.size(), 1u);
    EXPECT_EQ(found.files[0].name, c.name);
    EXPECT_EQ(found.files[0].bytes, bytes);
  }
  // An attachment without a name is no file to save.
  EXPECT_TRUE(FindMimeAttachments(Multipart({kTextPart,
                                             "Content-Disposition: attachment\n"
                                             "Content-Transfer-Encoding: base64\n\n" +
                                                 Base64Lines(bytes)}))
                  .files.empty());
}

// The name a poster gave may hold a directory or control characters; what is saved stands
// inside the attached directory under the last part of the name, without them.
TEST(MimeAttachment, NamesWithDirectoriesOrControlCharactersAreSavedInsideTheDirectory) {
  struct Case {
    std::string parameter, saved;
  } cases[] = {
      {"filename=\"../../outside.txt\"", "outside.txt"},
      {"filename=\"/etc/cron.d/job\"", "job"},
      {"filename=\"C:\\\\Users\\\\me\\\\report.doc\"", "report.doc"},
      {"filename*=UTF-8''a%01b%0Ac%7F.txt", "abc.txt"},
      {"filename*=UTF-8''..%2F..", "decoded"},
  };
  ScratchDirectory scratch;
  const std::string attached = scratch.Path() + "/attached";
  std::set<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    MimeAttachments found = FindMimeAttachments(
        Multipart({Base64Part("Content-Disposition: attachment; " + c.parameter + "\n", "x")}));
    ASSERT_EQ(found.files.size(), 1u);
    std::string saved, err;
    ASSERT_TRUE(SaveDecodedFile(attached, found.files[0].name, found.files[0].bytes, &saved, &err))
        << err;
    EXPECT_EQ(saved, c.saved);
    expected.insert(c.saved);
  }
  // Nothing landed anywhere but in the attached directory.
  std::set<std::string> entries;
  for (const std::string& dir : {scratch.Path(), attached}) {
    DIR* listing = opendir(dir.c_str());
    ASSERT_NE(listing, nullptr);
    while (dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") entries.insert(dir == attached ? name : "/" + name);
    }
    closedir(listing);
  }
  expected.insert("/attached");
  EXPECT_EQ(entries, expected);
}

TEST(MimeAttachment, QuotedPrintableAndPlainAttachmentsKeepTheirBytes) {
  // Soft line breaks, encoded "=", 8-bit bytes, an encoded blank at a line end and a tab.
  const std::string qp =
      "Content-Type: text/plain; charset=ISO-8859-1; name=\"notes.txt\"\n"
      "Content-Disposition: attachment; filename=\"notes.txt\"\n"
      "Content-Transfer-Encoding: quoted-printable\n\n"
      "Caf=E9 au lait costs 1=3D2 and this line is long enough to be broken by a soft=\n"
      " line break.=20\nTab\there=09\n";
  // A plain attachment keeps blanks at its line ends: only the stored form's own blank is cut.
  const std::string plain =
      "Content-Type: text/plain; name=\"plain.txt\"\nContent-Transfer-Encoding: 7bit\n\n"
      "two blanks follow  \nend\n\n";
  // The line break before a boundary belongs to the boundary: a file's own last line break is
  // the one before it.
  for (Form form : {Form::kStored, Form::kLf, Form::kCrLf}) {
    SCOPED_TRACE(static_cast<int>(form));
    MimeAttachments found = FindMimeAttachments(InForm(Multipart({kTextPart, qp, plain}), form));
    ASSERT_EQ(found.files.size(), 2u);
    EXPECT_EQ(found.files[0].name, "notes.txt");
    EXPECT_EQ(found.files[0].bytes,
              "Caf\xe9 au lait costs 1=2 and this line is long enough to be broken by a soft line "
              "break. \nTab\there\t");
    EXPECT_EQ(found.files[1].name, "plain.txt");
    EXPECT_EQ(found.files[1].bytes, "two blanks follow  \nend\n");
  }
}

TEST(MimeAttachment, EveryAttachmentInTheArticlesOrderAlsoNestedAndForwarded) {
  const std::string one = Bytes(300, 1), two = Bytes(301, 2), three = Bytes(302, 3);
  const std::string alternative =
      "Content-Type: multipart/alternative; boundary=\"inner\"\n\n--inner\n" + kTextPart +
      "--inner\n" + Base64Part("Content-Disposition: inline; filename=\"same.bin\"\n", two) +
      "--inner--\n";
  const std::string forwarded =
      "Content-Type: message/rfc822\n\nFrom: someone@example.net\nSubject: fwd\n"
      "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"fwd\"\n\n--fwd\n" +
      kTextPart + "--fwd\n" +
      Base64Part("Content-Disposition: attachment; filename=c.bin\n", three) + "--fwd--\n";
  MimeAttachments found = FindMimeAttachments(InForm(
      Multipart({kTextPart, Base64Part("Content-Disposition: attachment; filename=same.bin\n", one),
                 alternative, forwarded}),
      Form::kStored));
  ASSERT_EQ(found.files.size(), 3u);
  EXPECT_EQ(found.files[0].name, "same.bin");
  EXPECT_EQ(found.files[0].bytes, one);
  EXPECT_EQ(found.files[1].name, "same.bin");
  EXPECT_EQ(found.files[1].bytes, two);
  EXPECT_EQ(found.files[2].name, "c.bin");
  EXPECT_EQ(found.files[2].bytes, three);
}

TEST(MimeAttachment, BrokenBase64IsReportedNotDecoded) {
  const std::string good = Base64Lines(Bytes(1000, 9));
  std::string badCharacter = good;
  badCharacter[100] = '!';
  const std::string cutInGroup = good.substr(0, 77 + 5) + "\n";
  const std::string afterEnd = Base64Lines("ab") + Base64Lines("cd");
  struct Case {
    std::string body;
    DecodeStatus status;
    std::string problem;
  } cases[] = {
      {good, DecodeStatus::kDecoded, ""},
      {badCharacter, DecodeStatus::kDamaged, "not base64"},
      {cutInGroup, DecodeStatus::kDamaged, "stops inside a group"},
      {"YWJj\nZA\n", DecodeStatus::kDamaged, "stops inside a group"},
      {"YWJj\nZA=\n", DecodeStatus::kDamaged, "stops inside a group"},
      {afterEnd, DecodeStatus::kDamaged, "goes on after its end"},
      {"\n", DecodeStatus::kNoData, "no data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    MimeAttachments found =
        FindMimeAttachments(InForm(Multipart({kTextPart,
                                              "Content-Type: image/jpeg; name=x.jpg\n"
                                              "Content-Transfer-Encoding: base64\n\n" +
                                                  c.body}),
                                   Form::kStored));
    ASSERT_EQ(found.files.size(), 1u);
    EXPECT_EQ(found.files[0].status, c.status);
    EXPECT_NE(found.files[0].problem.find(c.problem), std::string::npos) << found.files[0].problem;
    if (c.status != DecodeStatus::kDecoded) {
      EXPECT_EQ(found.files[0].bytes, "");
    }
  }
}

// An article cut short after whole lines of base64 (no closing boundary) still has whole groups
// of four: its last part is reported, the parts before it are whole.
TEST(MimeAttachment, AnArticleEndingInsideItsLastPartReportsThatPart) {
  const std::string first = Bytes(57 * 4, 4);
  const std::string second = Bytes(57 * 40, 5);
  const std::string full = Base64Lines(second);
  const std::string message =
      Multipart({Base64Part("Content-Disposition: attachment; filename=first.bin\n", first),
                 "Content-Type: application/octet-stream; name=second.bin\n"
                 "Content-Transfer-Encoding: base64\n\n" +
                     full.substr(0, 77 * 10)},
                false);
  for (Form form : {Form::kStored, Form::kLf}) {
    MimeAttachments found = FindMimeAttachments(InForm(message, form));
    ASSERT_EQ(found.files.size(), 2u);
    EXPECT_EQ(found.files[0].status, DecodeStatus::kDecoded);
    EXPECT_EQ(found.files[0].bytes, first);
    EXPECT_EQ(found.files[1].status, DecodeStatus::kDamaged);
    EXPECT_NE(found.files[1].problem.find("ends before"), std::string::npos);
  }
  // A missing closing boundary after a text part cuts no attachment short.
  MimeAttachments found = FindMimeAttachments(Multipart(
      {Base64Part("Content-Disposition: attachment; filename=first.bin\n", first), kTextPart},
      false));
  ASSERT_EQ(found.files.size(), 1u);
  EXPECT_EQ(found.files[0].status, DecodeStatus::kDecoded);
}

TEST(MimeAttachment, TextsWithoutAttachmentsAndUuencodedPartsAreLeftToTheOtherDecoders) {
  const std::string uu = binary_fixtures::Uuencode("inside.bin", "abc", binary_fixtures::Ends::kLf);
  for (const std::string& text : {
           std::string("just a text file\nbegin 644 x\n"),
           InForm(kHead + "\nHello.\n", Form::kStored),
           InForm(Multipart({kTextPart}), Form::kStored),
           // A named part sent as plain text that holds a uuencoded file.
           InForm(Multipart({kTextPart,
                             "Content-Type: application/octet-stream; name=inside.uue\n"
                             "Content-Transfer-Encoding: 7bit\n\n" +
                                 uu}),
                  Form::kStored),
           std::string(),
       }) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(FindMimeAttachments(text).files.empty());
  }
}

// A message file whose body holds a line ". " is read as the message it is, not as a stored
// article.
TEST(MimeAttachment, AMessageFileWithADotLineInItsBody) {
  const std::string message =
      kHead + "Content-Type: text/plain; name=dots.txt\n\nfirst\n. \nlast\n";
  MimeAttachments found = FindMimeAttachments(message);
  ASSERT_EQ(found.files.size(), 1u);
  EXPECT_EQ(found.files[0].bytes, "first\n. \nlast\n");
}

TEST(MimeAttachment, NoMoreThanTheMostAttachmentsAreDecoded) {
  std::string message = kHead + "Content-Type: multipart/mixed; boundary=b\n\n";
  const size_t parts = kMaxMimeAttachments + 3;
  for (size_t i = 0; i < parts; ++i) {
    message += "--b\nContent-Type: text/plain; name=n" + std::to_string(i) + "\n\nx\n";
  }
  message += "--b--\n";
  MimeAttachments found = FindMimeAttachments(message);
  EXPECT_EQ(found.files.size(), kMaxMimeAttachments);
  EXPECT_EQ(found.leftOut, 3u);
  EXPECT_EQ(found.files.back().name, "n" + std::to_string(kMaxMimeAttachments - 1));
}

}  // namespace
