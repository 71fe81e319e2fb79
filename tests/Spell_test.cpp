// The spell checker through the whole program, opened from the e-mail window's "Spell Check":
// without a lexicon the "No Dictionary!" alert; with one it stops at each unknown word with its
// suggestions, Replace changes the mail's text in place (later words land where they now are),
// Ignore, Add and Lookup, and the window closes at the end of the text or on Quit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/ProgramHarness.h"
#include "tests/support/TimeScale.h"

namespace {

constexpr char kMailer[] = "Orvik-Mailer";
constexpr char kChecker[] = "Orvik-spellcheck";

class SpellScenario : public ::testing::Test {
 protected:
  std::string Out(const std::string& lines) {
    std::string out = program_.Run(lines);
    EXPECT_EQ(out.find("error"), std::string::npos) << lines << out;
    return out;
  }
  // Opens the e-mail window with `body` and presses its "Spell Check".
  void Check(const std::string& body) {
    Out(std::string("menu Orvik Ctrl \"New Email\"\n") + "type " + kMailer + " Body \"" + body +
        "\"\nclick " + kMailer + " PButton\n");
  }
  bool CheckerOpen() { return Out("windows\n").find(kChecker) != std::string::npos; }
  std::string Checker() { return Out(std::string("print ") + kChecker + "\n"); }
  std::string MailBody() {
    const std::string out = Out(std::string("print ") + kMailer + "\n");
    const size_t at = out.find("textview \"Body\"");
    return at == std::string::npos ? out : out.substr(at, out.find('\n', at) - at);
  }
  ProgramHarness program_;
};

TEST_F(SpellScenario, NoLexiconShowsTheAlert) {
  ASSERT_TRUE(program_.Start());
  Out("alert Done\n");
  Check("Hello");
  EXPECT_NE(Out("alerts\n")
                .find("alert \"No Dictionary!\" text=\"Sorry, the lexicon file was not "
                      "found.\" buttons=\"Done\" answer=\"Done\""),
            std::string::npos);
  EXPECT_FALSE(CheckerOpen());
}

// A lexicon that is a link (to a word list elsewhere, say) or a pipe was read through; it is
// left alone and said so, as for every file of the data directory.
TEST_F(SpellScenario, ALexiconThatIsNoPlainFileIsNotRead) {
  const std::string elsewhere = program_.Home() + "/words";
  std::ofstream(elsewhere) << "Hello\n";
  program_.WriteDataFile("Sigfile", "");  // makes the data directory
  ASSERT_EQ(symlink(elsewhere.c_str(), (program_.DataDir() + "/lexicon").c_str()), 0);
  ASSERT_TRUE(program_.Start());
  Out("alert Done\n");
  Check("Hello");
  EXPECT_NE(Out("alerts\n")
                .find("alert \"No Dictionary!\" text=\"Sorry, the lexicon file is not a plain "
                      "file: it was left alone.\" buttons=\"Done\" answer=\"Done\""),
            std::string::npos);
  EXPECT_FALSE(CheckerOpen());
}

TEST_F(SpellScenario, KnownTextClosesAtOnce) {
  program_.WriteDataFile("lexicon", "The\nDog\nDon't\nBark\n");
  ASSERT_TRUE(program_.Start());
  Check("the DOG don't bark\\n> a quoted teh line\\nThe dog.");
  EXPECT_FALSE(CheckerOpen());
}

// Words as long as a lexicon line may be are checked like any other: the known one passes, the
// unknown one is shown; a word longer than that is passed over.
TEST_F(SpellScenario, TheLongestWordsAreChecked) {
  const std::string known = "K" + std::string(510, 'o');
  const std::string unknown = "U" + std::string(510, 'o');
  const std::string tooLong = "L" + std::string(511, 'o');
  program_.WriteDataFile("lexicon", "The\n" + known + "\n");
  ASSERT_TRUE(program_.Start());
  Check("the " + known + " " + tooLong + " " + unknown);
  ASSERT_TRUE(CheckerOpen());
  const std::string checker = Checker();
  EXPECT_NE(checker.find("text=\"" + unknown + "\""), std::string::npos) << checker;
}

TEST_F(SpellScenario, ReplaceIgnoreAddAndLookup) {
  // The last line has no LF: the word added must start a line of its own.
  program_.WriteDataFile("lexicon", "The\nTen\nColor\nColour\nDogs\nDog");
  ASSERT_TRUE(program_.Start());
  Check("teh dogs' colr colr zzq teh end");
  std::string out = Checker();
  EXPECT_NE(out.find("textcontrol \"QWord\" label=\"Query\" text=\"teh\""), std::string::npos)
      << out;
  EXPECT_NE(out.find("text=\"ten\""), std::string::npos) << out;
  EXPECT_NE(out.find("row 0: \"ten\""), std::string::npos) << out;
  EXPECT_NE(out.find("row 1: \"the\""), std::string::npos) << out;
  // A row chosen changes Suggests, not Query; Replace puts it into the mail (3 letters for 3).
  out = Out(std::string("select ") + kChecker + " Body 1\nprint " + kChecker + "\n");
  EXPECT_NE(out.find("textcontrol \"RWord\" label=\"Suggests\" text=\"the\""), std::string::npos);
  EXPECT_NE(out.find("text=\"teh\""), std::string::npos) << out;
  Out(std::string("click ") + kChecker + " RButton\n");
  // "dogs'" is checked as "dogs" and known; "colr" is next, with "color" first.
  out = Checker();
  EXPECT_NE(out.find("label=\"Query\" text=\"colr\""), std::string::npos) << out;
  EXPECT_NE(out.find("label=\"Suggests\" text=\"color\""), std::string::npos) << out;
  // Two replacements that lengthen the text by one letter each; the later words still land.
  Out(std::string("click ") + kChecker + " RButton\nclick " + kChecker + " RButton\n");
  EXPECT_NE(MailBody().find("\"the dogs' color color zzq teh end\""), std::string::npos)
      << MailBody();
  // Lookup of a known word puts it first, and Replace still replaces the word of the text.
  out = Out(std::string("type ") + kChecker + " QWord Dogs\nclick " + kChecker +
            " SButton\nprint " + kChecker + "\n");
  EXPECT_NE(out.find("row 0: \"Dogs\""), std::string::npos) << out;
  // An empty lookup changes nothing.
  Out(std::string("type ") + kChecker + " QWord \"\"\nclick " + kChecker + " SButton\n");
  Out(std::string("click ") + kChecker + " RButton\n");
  EXPECT_NE(MailBody().find("\"the dogs' color color Dogs teh end\""), std::string::npos)
      << MailBody();
  // "teh" again; Add it, and Ignore goes on: "end" is next.
  out = Checker();
  EXPECT_NE(out.find("label=\"Query\" text=\"teh\""), std::string::npos) << out;
  Out(std::string("click ") + kChecker + " AButton\nclick " + kChecker + " IButton\n");
  EXPECT_EQ(program_.ReadDataFile("lexicon"), "The\nTen\nColor\nColour\nDogs\nDog\nTeh\n");
  EXPECT_NE(Checker().find("label=\"Query\" text=\"end\""), std::string::npos);
  // Replace with an empty Suggests only goes on: "end" was the last word.
  Out(std::string("type ") + kChecker + " QWord zz\n");
  Out(std::string("click ") + kChecker + " IButton\n");
  EXPECT_FALSE(CheckerOpen());
}

// Quit while steps are queued: no step may run on the closed window.
TEST_F(SpellScenario, QuitEndsTheCheck) {
  std::string body;
  program_.WriteDataFile("lexicon", "Known\nZed\n");
  ASSERT_TRUE(program_.Start());
  for (int i = 0; i < 500; ++i) body += "known ";
  Check(body + "unknownword " + body);
  ASSERT_TRUE(CheckerOpen());
  Out(std::string("click ") + kChecker + " QButton\n");
  EXPECT_FALSE(CheckerOpen());
  EXPECT_EQ(MailBody().find("error"), std::string::npos);
}

}  // namespace
