#include "spell/Lexicon.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/FileSizeLimit.h"

namespace {

// Every word NextWord finds in `text`, in order.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t scan = 0;
  for (int guard = 0; guard < 1000; ++guard) {
    std::optional<TextWord> word = NextWord(text, &scan);
    if (!word) break;
    words.emplace_back(text.substr(word->start, word->end - word->start));
  }
  return words;
}

using Strings = std::vector<std::string>;

TEST(LexiconTest, WordsOfAText) {
  struct Case {
    const char* text;
    Strings words;
  } cases[] = {
      {"don't walk the dogs' way", {"don't", "walk", "the", "dogs", "way"}},
      {"abc123def", {"abc", "def"}},
      {"Hello\n> quoted words\n>> more\nback again", {"Hello", "back", "again"}},
      {"> first line quoted\nsecond", {"second"}},
      {"a > b in a line", {"a", "b", "in", "a", "line"}},
      {"caf\xc3\xa9 na\xc3\xafve", {"caf", "na", "ve"}},  // bytes above 127 separate words
      {"", {}},
      {"123 ... !", {}},
      {"\n>quoted to the end", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Words(c.text), c.words) << c.text;
}

TEST(LexiconTest, ScoresOfTheRankingRule) {
  EXPECT_EQ(SuggestionScore("teh", "Ten"), 310u);
  EXPECT_EQ(SuggestionScore("teh", "The"), 298u);
  EXPECT_EQ(SuggestionScore("colr", "Color"), 330u);
  EXPECT_EQ(SuggestionScore("colr", "Colour"), 330u);
  EXPECT_EQ(SuggestionScore("x", "Y"), 40u);   // the same length only
  EXPECT_EQ(SuggestionScore("x", "X"), 290u);  // the last letter compares as stored
  EXPECT_EQ(SuggestionScore("xy", "Ab"), 40u);
  EXPECT_EQ(SuggestionScore("", "Ab"), 0u);
  // Longer words than the entry compare only as far as the entry goes.
  EXPECT_EQ(SuggestionScore("catalogue", "Cat"), 250u + 20 + 20);
}

TEST(LexiconTest, SuggestionsRankedAndCasedLikeTheWord) {
  const std::string lexicon = "The\nTen\nColor\nColour\n";
  WordCheck check = CheckWord(lexicon, "teh", false);
  EXPECT_FALSE(check.known);
  EXPECT_EQ(check.suggestions, (Strings{"ten", "the"}));  // no likeness to the others
  check = CheckWord(lexicon, "Colr", false);
  EXPECT_EQ(check.suggestions.at(0), "Color");  // the tie keeps the earlier line ahead
  EXPECT_EQ(check.suggestions.at(1), "Colour");
}

TEST(LexiconTest, KnownWordsInAnyCase) {
  const std::string lexicon = "The\nDog\nDon't\n";
  for (const char* word : {"the", "THE", "dOg", "don't"}) {
    EXPECT_TRUE(CheckWord(lexicon, word, false).known) << word;
  }
  EXPECT_FALSE(CheckWord(lexicon, "Do", false).known);
}

TEST(LexiconTest, LookupPutsAKnownWordFirst) {
  const WordCheck check = CheckWord("Ten\nThe\n", "the", true);
  EXPECT_FALSE(check.known);
  EXPECT_EQ(check.suggestions.at(0), "the");
}

// A lexicon written on another system ends its lines in CR LF; the CR is no part of the word.
TEST(LexiconTest, CarriageReturnsEndNoWord) {
  EXPECT_TRUE(CheckWord("The\r\nDog\r\n", "dog", false).known);
  EXPECT_EQ(CheckWord("Dig\r\n", "dgi", false).suggestions, (Strings{"dig"}));
}

TEST(LexiconTest, OnlyWholeLinesAreRead) {
  EXPECT_FALSE(CheckWord("The\nDog", "dog", false).known);  // a last line without LF
  EXPECT_TRUE(CheckWord("\n\nDog\n", "dog", false).known);
  EXPECT_TRUE(CheckWord("", "dog", false).suggestions.empty());
  EXPECT_FALSE(CheckWord(std::string(600, 'D') + "\n", std::string(600, 'd'), false).known);
}

// The longest word a lexicon line may hold is found, as the text's checker and the lookup take
// it, and can be added; one letter more is never matched, suggested or added.
TEST(LexiconTest, TheLongestAllowedWordIsFound) {
  for (size_t length : {kSpellWordMax - 1, kSpellWordMax, kSpellWordMax + 1}) {
    SCOPED_TRACE(length);
    const bool fits = length <= kSpellWordMax;
    const std::string entry = "W" + std::string(length - 1, 'o');
    const std::string word(length, 'o');
    const std::string lexicon = "The\n" + entry + "\nDog\n";
    EXPECT_EQ(CheckWord(lexicon, "w" + word.substr(1), false).known, fits);
    EXPECT_EQ(CheckWord(entry + "\r\n", "w" + word.substr(1), false).known, fits);
    const WordCheck lookup = CheckWord(lexicon, "w" + word.substr(1), true);
    EXPECT_EQ(!lookup.suggestions.empty() && lookup.suggestions[0] == "w" + word.substr(1), fits);
    // A near miss is offered the long entry as a suggestion.
    const WordCheck near = CheckWord(lexicon, "W" + word.substr(1, length - 2) + "x", false);
    EXPECT_EQ(!near.suggestions.empty() && near.suggestions[0] == entry, fits);
    EXPECT_EQ(LexiconAddition(word, '\n').has_value(), fits);
  }
}

// Re-casing a suggestion's first letter must leave the bytes of a UTF-8 entry alone.
TEST(LexiconTest, OnlyAsciiLettersAreRecased) {
  EXPECT_EQ(WithFirstLetter("\xc3\x89t\xc3\xa9", false), "\xc3\x89t\xc3\xa9");
  EXPECT_EQ(WithFirstLetter("\xc3\xa9t\xc3\xa9", true), "\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(WithFirstLetter("Ecole", false), "ecole");
  EXPECT_EQ(WithFirstLetter("ecole", true), "Ecole");
  const WordCheck check = CheckWord("\xc3\x89t\xc3\xa9\n", "Ete", false);
  ASSERT_EQ(check.suggestions.size(), 0u);  // no letter in place: no score
  EXPECT_EQ(CheckWord("E\xc3\xa9t\n", "et", false).suggestions, (Strings{"e\xc3\xa9t"}));
}

class LexiconFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvik-lexicon-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/lexicon";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::string dir_, path_;
};

// A lexicon whose last line has no LF: the added word must start a line of its own, not be
// glued onto that last word.
TEST_F(LexiconFileTest, AddedWordStartsItsOwnLine) {
  Write("The\nDog");
  ASSERT_TRUE(AddToLexicon(path_, "colr"));
  EXPECT_EQ(Read(), "The\nDog\nColr\n");
  ASSERT_TRUE(AddToLexicon(path_, "x"));
  EXPECT_EQ(Read(), "The\nDog\nColr\nX\n");
  EXPECT_TRUE(CheckWord(Read(), "colr", false).known);
}

// A word the disk refuses (a file size limit, in a child process) gives the reason, and the
// lexicon keeps what it held.
TEST_F(LexiconFileTest, AWordThatCannotBeWrittenSaysWhy) {
  Write("The\n");
  const std::string said = UnderFileSizeLimit(4, [&] {
    std::string err;
    return (AddToLexicon(path_, "colr", &err) ? "added " : "refused ") + err;
  });
  EXPECT_EQ(said.rfind("refused ", 0), 0u) << said;
  EXPECT_NE(said.find("File too large"), std::string::npos) << said;
  EXPECT_EQ(Read(), "The\n");
}

TEST_F(LexiconFileTest, RefusedWordsAndFiles) {
  EXPECT_FALSE(AddToLexicon(path_, "word"));  // the program never makes the lexicon
  EXPECT_FALSE(std::filesystem::exists(path_));
  Write("");
  for (const std::string& word : {std::string(""), std::string("a\nb"), std::string("a\rb"),
                                  std::string("a\0b", 3), std::string(512, 'a')}) {
    EXPECT_FALSE(AddToLexicon(path_, word));
  }
  EXPECT_EQ(Read(), "");
  ASSERT_TRUE(AddToLexicon(path_, "word"));
  EXPECT_EQ(Read(), "Word\n");
  // Never through a link.
  const std::string target = dir_ + "/elsewhere";
  std::ofstream(target) << "Keep\n";
  std::filesystem::remove(path_);
  std::filesystem::create_symlink(target, path_);
  EXPECT_FALSE(AddToLexicon(path_, "word"));
  std::ifstream in(target);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Keep");
}

}  // namespace
