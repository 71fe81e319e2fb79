/*
 * Exercises the settings file format from both ends: records are formatted and parsed back, and
 * hand-made, cut, oversized and random bytes are fed to the parser alone. Most tests work on
 * strings in memory; the last one saves and loads a real file in a temporary directory. The
 * expected bytes, flag values and password tokens are written out as literals where the format
 * itself is at stake, because a round trip would still succeed if writer and reader changed
 * together. FullRecord supplies the shared sample, and ExpectWithinLimits states what must hold
 * for any input.
 */
#include "config/SettingsFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace {

namespace fs = std::filesystem;

// Each field differs from its default, so a setting lost on the way shows up in a comparison. The
// flags byte comes to 1 + 2 + 4 + 32 + 64 + 128 = 231, which is not an LF; tests that count LFs to
// count lines depend on that.
SettingsRecord FullRecord() {
  SettingsRecord r;
  r.NewsServer = "news.example.org";
  r.AuthNeeded = true;
  r.UserName = "kari";
  // The byte 0xe9 is negative as a signed character, which takes the password through the
  // sign-extending path of the scrambling.
  r.Password = "s3cr\xe9t pass";
  r.FromLine = "Kari Nordmann <kari@example.org.invalid>";
  r.MungeAddress = true;
  r.Organization = "Fjord Reading Circle";
  r.RealName = "Kari Nordmann";
  r.EmailAddress = "kari@example.org";
  r.NoCount = true;
  r.StartViewAll = true;
  r.NewGroupFetch = 3;
  r.SaveSent = false;
  r.KeepDecoded = false;
  return r;
}

// Every text field stays within its maximum and the fetch choice is one of the three.
void ExpectWithinLimits(const SettingsRecord& r) {
  EXPECT_LE(r.NewsServer.size(), kNewsServerMax);
  EXPECT_LE(r.UserName.size(), kUserNameMax);
  EXPECT_LE(r.Password.size(), kPasswordMax);
  EXPECT_LE(r.FromLine.size(), kFromLineMax);
  EXPECT_LE(r.Organization.size(), kOrganizationMax);
  EXPECT_LE(r.RealName.size(), kRealNameMax);
  EXPECT_LE(r.EmailAddress.size(), kEmailAddressMax);
  EXPECT_TRUE(r.NewGroupFetch >= 1 && r.NewGroupFetch <= 3) << r.NewGroupFetch;
}

// The literal is an empty server line, the flags byte 8 (ask before fetching) with its LF, empty
// user name and From lines, "0" for no munging, and four empty lines. An empty file gives the same
// record as this one.
TEST(SettingsFileTest, DefaultsGiveFlagsEightAndNineLines) {
  EXPECT_EQ(FormatSettingsFile(SettingsRecord()), std::string("\n\x08\n\n\n0\n\n\n\n\n"));
  EXPECT_EQ(ParseSettingsFile(FormatSettingsFile(SettingsRecord())), SettingsRecord());
  EXPECT_EQ(ParseSettingsFile(""), SettingsRecord());
}

// The fetch choice sets exactly one of the bits 8, 16 and 32, so the byte is never 0 and the
// default 8 is part of most sums: 72 is 8 + 64 and 136 is 8 + 128. Two options produce bytes that
// are line ends themselves, 10 (LF) and 13 (CR), and the file must survive both.
TEST(SettingsFileTest, FlagsByteForEachOptionAndRoundTrip) {
  struct Case {
    const char* name;
    std::function<void(SettingsRecord&)> change;
    unsigned flags;
  };
  const Case cases[] = {
      {"defaults", [](SettingsRecord&) {}, 8},
      {"auth", [](SettingsRecord& r) { r.AuthNeeded = true; }, 9},
      {"no count (LF)", [](SettingsRecord& r) { r.NoCount = true; }, 10},
      {"view all", [](SettingsRecord& r) { r.StartViewAll = true; }, 12},
      {"auth+view all (CR)",
       [](SettingsRecord& r) {
         r.AuthNeeded = true;
         r.StartViewAll = true;
       },
       13},
      {"last 500", [](SettingsRecord& r) { r.NewGroupFetch = 2; }, 16},
      {"all articles", [](SettingsRecord& r) { r.NewGroupFetch = 3; }, 32},
      {"out of range fetch counts as ask", [](SettingsRecord& r) { r.NewGroupFetch = 7; }, 8},
      {"don't save sent", [](SettingsRecord& r) { r.SaveSent = false; }, 72},
      {"delete decoded", [](SettingsRecord& r) { r.KeepDecoded = false; }, 136},
      {"everything", [](SettingsRecord& r) { r = FullRecord(); }, 1 + 2 + 4 + 32 + 64 + 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Distinct text in every later line shows whether the lines stay in place.
    SettingsRecord r;
    r.NewsServer = "news.example.org";
    r.UserName = "kari";
    r.Password = "pw";
    r.FromLine = "from";
    r.MungeAddress = true;
    r.Organization = "org";
    r.RealName = "real";
    r.EmailAddress = "mail";
    // The change comes after the texts are set, since the "everything" case replaces the whole
    // record. The offsets below use the server name as it stands afterwards.
    c.change(r);
    std::string file = FormatSettingsFile(r);
    // Server name, its LF, the flags byte and its LF make size + 3 bytes; with fewer, the two
    // indexed reads below would run past the end.
    ASSERT_GE(file.size(), r.NewsServer.size() + 3);
    EXPECT_EQ(static_cast<unsigned char>(file[r.NewsServer.size() + 1]), c.flags);
    EXPECT_EQ(file[r.NewsServer.size() + 2], '\n');
    // Flags value 10 is an LF in its own right, so that file holds ten of them in nine lines. The
    // reader copes because it takes the flags byte by position and does not search for a line end.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), c.flags == 10 ? 10 : 9);

    SettingsRecord expected = r;
    // A choice outside 1 to 3 is not kept: 7 is written as the ask bit and comes back as 1.
    if (expected.NewGroupFetch != 2 && expected.NewGroupFetch != 3) expected.NewGroupFetch = 1;
    EXPECT_EQ(ParseSettingsFile(file), expected);
  }
}

// Flags LF with an empty server: the file starts with three LFs and must still read right.
TEST(SettingsFileTest, FlagsLineFeedAfterEmptyServer) {
  SettingsRecord r;
  r.NoCount = true;
  r.UserName = "u";
  r.EmailAddress = "e@x";
  std::string file = FormatSettingsFile(r);
  // The first LF ends the empty server line, the second is the flags byte 10, and the third ends
  // the flags line. A reader that split on LFs would take the user name from the wrong line.
  EXPECT_EQ(file.substr(0, 4), std::string("\n\n\nu"));
  EXPECT_EQ(ParseSettingsFile(file), r);
}

TEST(SettingsFileTest, PasswordTokensKeepTheirFormat) {
  // Pinned so that files written by earlier versions stay readable.
  EXPECT_EQ(ScramblePassword("", "A"), "82:");
  // The seed is 97 * 40503 = 0x3bf2d7. XOR with 'b' (0x62) gives 0x3bf2b5, and doubling that gives
  // 0x77e56a. With no user name the seed is 0, so 'A' above is just 0x41 doubled, 0x82.
  EXPECT_EQ(ScramblePassword("a", "b"), "77e56a:");
  // Both the seed and the first character are negative here, so their high bits cancel: 0x61c9 ^
  // 0xff80 = 0x9e49, doubled to 0x13c92. That value then feeds the next token: (0x13c92 ^ 0x41) *
  // 2 = 0x279a6. Widening without the sign would change these tokens.
  EXPECT_EQ(ScramblePassword("\xff", "\x80\x41"), "13c92:279a6:");
  EXPECT_EQ(ScramblePassword("kari", ""), "");
}

TEST(SettingsFileTest, PasswordRoundTripsUnderTheSameUserName) {
  std::string everyByte;
  // Starts at 1 because a NUL ends a password. The 255 bytes that remain are exactly kPasswordMax,
  // so nothing is cut.
  for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
  const std::string users[] = {"", "a", "kari", "\xe9tienne", "\x80", "\x7f"};
  const std::string passwords[] = {"",
                                   "secret",
                                   "\xff\x80\x7f\x01",
                                   "\xc3\xa6\xc3\xb8\xc3\xa5",
                                   everyByte,
                                   std::string(255, '\xff')};
  for (const std::string& user : users) {
    for (const std::string& password : passwords) {
      SCOPED_TRACE("user " + user + " password length " + std::to_string(password.size()));
      std::string line = ScramblePassword(user, password);
      EXPECT_EQ(UnscramblePassword(user, line), password);
      // One colon per character: the reader finds the tokens by their colons, so a zero or short
      // value must still write one.
      EXPECT_EQ(std::count(line.begin(), line.end(), ':'),
                static_cast<std::ptrdiff_t>(password.size()));

      SettingsRecord r;
      r.UserName = user;
      r.Password = password;
      EXPECT_EQ(ParseSettingsFile(FormatSettingsFile(r)), r);
    }
  }
}

TEST(SettingsFileTest, EmptyPasswordGivesEmptyLastLine) {
  SettingsRecord r = FullRecord();
  r.Password.clear();
  std::string file = FormatSettingsFile(r);
  ASSERT_GE(file.size(), 2u);
  // The tail is the e-mail address, its LF and the LF of the empty password line. That last LF has
  // to be there, as a line without one counts as incomplete.
  EXPECT_EQ(file.substr(file.size() - r.EmailAddress.size() - 2), r.EmailAddress + "\n\n");
  EXPECT_EQ(ParseSettingsFile(file).Password, "");
}

TEST(SettingsFileTest, UnscrambleToleratesDamagedTokens) {
  std::string good = ScramblePassword("kari", "abc");
  struct Case {
    std::string line;
    size_t maxLength;
  };
  // The lengths are upper bounds, since a token that decodes to NUL ends the password early. In
  // "zz:qq:" neither token has a hex digit, so both count as 0. The first gives the low byte of
  // the seed for 'k', 0xfd; the second gives 0 ^ 0 = NUL, and one character is left. The long runs
  // of f saturate at the largest 64-bit value.
  const Case cases[] = {
      {"", 0},
      {"no colon at all", 0},
      {good + "trailing text", 3},  // text after the last colon is ignored
      {"zz:qq:", 2},
      {"::::", 4},
      {"ffffffffffffffffffffffffffff:", 1},
      {std::string(1000, ':'), kPasswordMax},
      {std::string(2000, 'f') + ":1:", 2},
  };
  for (const Case& c : cases) {
    std::string password = UnscramblePassword("kari", c.line);
    EXPECT_LE(password.size(), c.maxLength) << c.line.substr(0, 40);
    EXPECT_EQ(password.find('\0'), std::string::npos);
  }
  EXPECT_EQ(UnscramblePassword("kari", good + "trailing text"), "abc");
  // Without its colon the last token is only trailing text, so the 'c' is lost and the characters
  // before it stay intact.
  EXPECT_EQ(UnscramblePassword("kari", good.substr(0, good.size() - 1)), "ab");
}

// Cutting a good file anywhere keeps exactly the settings whose lines are complete.
TEST(SettingsFileTest, TruncatedFileKeepsDefaultsFromFirstIncompleteLine) {
  SettingsRecord full = FullRecord();
  std::string file = FormatSettingsFile(full);
  ASSERT_NE(file[full.NewsServer.size() + 1], '\n');  // LFs below count lines

  // One entry per line of the file, in file order, since the loop below uses the line number as
  // the index. The flags line fills six settings at once, so they arrive together or not at all.
  const std::function<void(SettingsRecord&, const SettingsRecord&)> takeLine[] = {
      [](SettingsRecord& r, const SettingsRecord& f) { r.NewsServer = f.NewsServer; },
      [](SettingsRecord& r, const SettingsRecord& f) {
        r.AuthNeeded = f.AuthNeeded;
        r.NoCount = f.NoCount;
        r.StartViewAll = f.StartViewAll;
        r.NewGroupFetch = f.NewGroupFetch;
        r.SaveSent = f.SaveSent;
        r.KeepDecoded = f.KeepDecoded;
      },
      [](SettingsRecord& r, const SettingsRecord& f) { r.UserName = f.UserName; },
      [](SettingsRecord& r, const SettingsRecord& f) { r.FromLine = f.FromLine; },
      [](SettingsRecord& r, const SettingsRecord& f) { r.MungeAddress = f.MungeAddress; },
      [](SettingsRecord& r, const SettingsRecord& f) { r.Organization = f.Organization; },
      [](SettingsRecord& r, const SettingsRecord& f) { r.RealName = f.RealName; },
      [](SettingsRecord& r, const SettingsRecord& f) { r.EmailAddress = f.EmailAddress; },
      [](SettingsRecord& r, const SettingsRecord& f) { r.Password = f.Password; },
  };
  // Runs up to and including file.size(), so both the empty file and the whole file are covered.
  // One of the cuts falls between the flags byte and its LF, where the flags must not be applied
  // yet.
  for (size_t cut = 0; cut <= file.size(); ++cut) {
    std::string_view prefix(file.data(), cut);
    size_t complete = static_cast<size_t>(std::count(prefix.begin(), prefix.end(), '\n'));
    SettingsRecord expected;
    // Builds the expected record from the defaults by copying only what the complete lines hold.
    for (size_t line = 0; line < complete; ++line) takeLine[line](expected, full);
    EXPECT_EQ(ParseSettingsFile(prefix), expected) << "cut at " << cut;
  }

  // The case users meet: the file ends after the From line.
  size_t fourth = 0;
  // Each pass moves just beyond the next LF; after four, `fourth` is the offset where the munge
  // line would begin.
  for (int i = 0; i < 4; ++i) fourth = file.find('\n', fourth) + 1;
  SettingsRecord r = ParseSettingsFile(file.substr(0, fourth));
  EXPECT_EQ(r.FromLine, full.FromLine);
  EXPECT_FALSE(r.MungeAddress);
  EXPECT_EQ(r.Organization, "");
  EXPECT_EQ(r.Password, "");
}

TEST(SettingsFileTest, DamagedFilesGiveDefaultsOrCutValues) {
  struct Case {
    std::string bytes;
    std::function<void(const SettingsRecord&)> check;
  };
  // The case with NULs needs its explicit length of 13, because a string built from the bare
  // literal would end at the first NUL. On the munge line only the first byte counts: "yes" means
  // off and "1 but more" means on.
  const Case cases[] = {
      {"server", [](const SettingsRecord& r) { EXPECT_EQ(r, SettingsRecord()); }},
      {"srv\n", [](const SettingsRecord& r) { EXPECT_EQ(r.NewsServer, "srv"); }},
      // A flags line of more than one byte is not a flags line: reading stops after line 1.
      {"srv\nXY\nuser\n",
       [](const SettingsRecord& r) {
         EXPECT_EQ(r.NewsServer, "srv");
         EXPECT_EQ(r.UserName, "");
         EXPECT_EQ(r.NewGroupFetch, 1);
       }},
      {"srv\n\xff\n",
       [](const SettingsRecord& r) {
         EXPECT_TRUE(r.AuthNeeded && r.NoCount && r.StartViewAll);
         EXPECT_EQ(r.NewGroupFetch, 2);  // last 500 wins over all when both bits are set
         EXPECT_FALSE(r.SaveSent || r.KeepDecoded);
       }},
      {std::string("s\0rv\n\x08\nus\0er\n", 13),
       [](const SettingsRecord& r) {
         EXPECT_EQ(r.NewsServer, "s");
         EXPECT_EQ(r.UserName, "us");
       }},
      {"s\n\x08\nu\nf\nyes\no\nr\ne\nnot:hex:at all:\n",
       [](const SettingsRecord& r) {
         EXPECT_FALSE(r.MungeAddress);
         EXPECT_EQ(r.EmailAddress, "e");
         // Three colons make at most three tokens, and hence at most three characters, whatever
         // their text decodes to.
         EXPECT_LE(r.Password.size(), 3u);
       }},
      {"s\n\x08\nu\nf\n1 but more\no\nr\ne\n",
       [](const SettingsRecord& r) { EXPECT_TRUE(r.MungeAddress); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    SettingsRecord r = ParseSettingsFile(c.bytes);
    ExpectWithinLimits(r);
    c.check(r);
  }
}

TEST(SettingsFileTest, LongLinesAreCutToEachMaximum) {
  struct Field {
    size_t line;
    std::string SettingsRecord::*member;
    size_t max;
  };
  // The flags and munge lines are left out because they hold no text to cut. The password has a
  // limit on tokens, not on bytes of its line, and is tried separately below.
  const Field fields[] = {
      {0, &SettingsRecord::NewsServer, kNewsServerMax},
      {2, &SettingsRecord::UserName, kUserNameMax},
      {3, &SettingsRecord::FromLine, kFromLineMax},
      {5, &SettingsRecord::Organization, kOrganizationMax},
      {6, &SettingsRecord::RealName, kRealNameMax},
      {7, &SettingsRecord::EmailAddress, kEmailAddressMax},
  };
  for (const Field& f : fields) {
    std::string lines[9] = {"s", "\x08", "u", "f", "0", "o", "r", "e", ""};
    // 1000 bytes exceed each maximum, yet the whole file stays well under kSettingsReadLimit, so
    // it is the cut for that field that is tested.
    lines[f.line] = std::string(1000, 'x');
    std::string file;
    for (const std::string& line : lines) file += line + "\n";
    SettingsRecord r = ParseSettingsFile(file);
    EXPECT_EQ(r.*f.member, std::string(f.max, 'x')) << "line " << f.line + 1;
    // The e-mail address follows the other long lines, so finding "e" there shows that the excess
    // was dropped and did not spill into later settings.
    EXPECT_EQ(r.EmailAddress, f.line == 7 ? std::string(f.max, 'x') : "e");
  }

  std::string tooManyTokens;
  // 400 tokens are more than a password may hold, and none decodes to NUL: the first gives 0x7f ^
  // 0x23 = 0x5c and the later ones 0x7f ^ 0xff = 0x80. Reading therefore stops at the limit and
  // not at a damaged token.
  for (int i = 0; i < 400; ++i) tooManyTokens += "ff:";
  EXPECT_EQ(ParseSettingsFile("s\n\x08\nu\nf\n0\no\nr\ne\n" + tooManyTokens + "\n").Password.size(),
            kPasswordMax);
}

TEST(SettingsFileTest, OversizedFileIsReadOnlyUpToTheLimit) {
  // A first line whose LF lies beyond the limit is incomplete: everything stays at its default.
  EXPECT_EQ(ParseSettingsFile(std::string(kSettingsReadLimit + 10, 'x') + "\n\x10\n"),
            SettingsRecord());

  // Bytes after the nine lines, however many, change nothing.
  SettingsRecord full = FullRecord();
  // The limit may cut the file in the middle of the extra LFs, which is harmless because the nine
  // lines lie well before it.
  EXPECT_EQ(ParseSettingsFile(FormatSettingsFile(full) + std::string(100000, '\n')), full);

  // A password line running past the limit is incomplete and keeps the empty default.
  std::string head = "s\n\x08\nu\nf\n0\no\nr\ne\n";
  // This line alone is as long as the limit, so with the head in front of it the closing colon and
  // LF are out of the reader's sight.
  std::string longLine(kSettingsReadLimit, 'a');
  SettingsRecord r = ParseSettingsFile(head + longLine + ":\n");
  EXPECT_EQ(r.EmailAddress, "e");
  EXPECT_EQ(r.Password, "");
}

// The longest record the dialogs can produce, with a password whose tokens are all full width,
// scrambles to more than 2047 bytes; the reader must still get the password back.
TEST(SettingsFileTest, LargestRecordFitsTheReadLimit) {
  SettingsRecord r;
  r.NewsServer = std::string(kNewsServerMax, 'n');
  r.UserName = "\x80" + std::string(kUserNameMax - 1, 'u');
  r.Password = std::string(kPasswordMax, '\x81');
  r.FromLine = std::string(kFromLineMax, 'f');
  r.Organization = std::string(kOrganizationMax, 'o');
  r.RealName = std::string(kRealNameMax, 'r');
  r.EmailAddress = std::string(kEmailAddressMax, 'e');
  std::string file = FormatSettingsFile(r);
  EXPECT_GT(file.size(), 2047u);
  EXPECT_LE(file.size(), kSettingsReadLimit);
  EXPECT_EQ(ParseSettingsFile(file), r);
}

TEST(SettingsFileTest, WriterCutsValuesSoTheFileReadsBackLineForLine) {
  SettingsRecord r = FullRecord();
  r.NewsServer = std::string(300, 's');
  // Written uncut, "second" would become the real name line and push every later setting down by
  // one.
  r.Organization = "first\nsecond";
  r.RealName = std::string(100, 'r');
  r.Password = std::string(300, 'p');
  std::string file = FormatSettingsFile(r);
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 9);

  // Only the four overlong or broken values change; the rest of the record must come back as it
  // was.
  SettingsRecord expected = r;
  expected.NewsServer.resize(kNewsServerMax);
  expected.Organization = "first";
  expected.RealName.resize(kRealNameMax);
  expected.Password.resize(kPasswordMax);
  EXPECT_EQ(ParseSettingsFile(file), expected);

  // The password is scrambled under the user name as it is written, not as it was typed.
  r.UserName = "\nkari";
  // The name is cut at its leading LF, leaving nothing, so the seed is 0 for the writer and the
  // reader alike. Seeding from the typed name would use the LF as first character and garble the
  // password on reading.
  expected.UserName = "";
  EXPECT_EQ(ParseSettingsFile(FormatSettingsFile(r)), expected);
}

TEST(SettingsFileTest, RandomBytesNeverBreakTheReader) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(20240501);
  // LF is listed twice to get many short lines, which lets the parser reach the later settings.
  // Digits and colons give it password tokens to decode, and NUL and 0x80 try the cutting and the
  // signed characters.
  const char alphabet[] = {'\n', '\n', '\r', ':', '0', '1', 'f', 'a', 'z', '\0', '\x80', ' '};
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(rng() % 3000, '\0');
    for (char& c : bytes) {
      // About one byte in four can take any value; the rest come from the alphabet, whose sizeof
      // is its element count because the elements are chars.
      c = (rng() % 4 == 0) ? static_cast<char>(rng()) : alphabet[rng() % sizeof alphabet];
    }
    ExpectWithinLimits(ParseSettingsFile(bytes));
  }
}

TEST(SettingsFileTest, PathAndFileOnDisk) {
  EXPECT_EQ(SettingsFilePath("/home/kari/orvik"), "/home/kari/orvik/.orvikConfig");

  std::string pattern = (fs::temp_directory_path() / "orvik-settings-XXXXXX").string();
  // mkdtemp replaces the XXXXXX inside the string, so from here on `pattern` is the name of the
  // new directory.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::string path = SettingsFilePath(pattern);

  // Nothing has been saved yet: a missing file gives the defaults and is no error.
  EXPECT_EQ(LoadSettingsFile(path), SettingsRecord());
  std::string err;
  ASSERT_TRUE(SaveSettingsFile(path, FullRecord(), &err)) << err;
  EXPECT_EQ(LoadSettingsFile(path), FullRecord());
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // 077 covers all permission bits of group and others, each of which must be off.
  EXPECT_EQ(st.st_mode & 077, 0u) << "the password must not be readable by others";

  // The directory "missing" does not exist, and saving reports failure instead of creating it.
  EXPECT_FALSE(SaveSettingsFile(pattern + "/missing/.orvikConfig", FullRecord(), &err));
  fs::remove_all(pattern);
}

}  // namespace
