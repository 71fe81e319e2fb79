#include "compose/MessageID.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>

namespace {

std::tm Local(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// The Message-ID's numbers are the C library's rand() sequence for the seed; the private
// generator must give the same numbers without touching the library's shared state.
TEST(SeededRandomTest, GivesTheCLibrarySequenceForEverySeed) {
  for (unsigned seed : {0u, 1u, 2u, 731u, 5960u, 0x7fffffffu, 0xffffffffu}) {
    srand(seed);
    SeededRandom random(seed);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(random.Next(), rand()) << "seed " << seed << " draw " << i;
  }
}

TEST(MessageIDTest, DateUsesEnglishNamesAndTwoDigitFields) {
  std::tm utc = Local(2026, 3, 5, 0, 7, 30);
  utc.tm_wday = 4;
  EXPECT_EQ(FormatArticleDate(utc), "Thu, 05 Mar 2026 00:07:30 GMT");
  utc = Local(1999, 12, 31, 23, 59, 9);
  utc.tm_wday = 5;
  EXPECT_EQ(FormatArticleDate(utc), "Fri, 31 Dec 1999 23:59:09 GMT");
}

TEST(MessageIDTest, TimeLettersNumberAndRandomPart) {
  const std::tm local = Local(2026, 3, 5, 0, 7, 30);
  EXPECT_EQ(MessageIDSeed(local), 731u);
  const std::string id = MakeMessageID(local, "Ann <ann@example.org>", "news.example.org");
  ASSERT_EQ(id.substr(0, 8), "<QX.iCAC");
  // The sum of the From line's characters divided by (21 / 3 + 1).
  int sum = 0;
  for (char c : std::string("Ann <ann@example.org>")) sum += c;
  const std::string number = std::to_string(sum / 8);
  ASSERT_EQ(id.substr(8, number.size()), number);
  const std::string random = id.substr(8 + number.size(), 13);
  for (char c : random) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << id;
  // Then ".COUNT.RANDOM" and the server's name.
  const std::string rest = id.substr(8 + number.size() + 13);
  ASSERT_EQ(rest.front(), '.') << id;
  const size_t at = rest.find('@');
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(rest.substr(at), "@example.org>");
  const std::string distinction = rest.substr(1, at - 1);
  const size_t dot = distinction.find('.');
  ASSERT_NE(dot, std::string::npos) << id;
  EXPECT_GT(dot, 0u);
  for (char c : distinction.substr(0, dot)) EXPECT_TRUE(c >= '0' && c <= '9') << id;
  EXPECT_EQ(distinction.size() - dot - 1, 16u) << id;
  for (char c : distinction.substr(dot + 1)) EXPECT_TRUE(std::isxdigit(c)) << id;
}

// Two postings of one second by one author, by two authors whose From lines sum alike, or at
// the same time of days 2k and 2k+1 (one day letter) once got one Message-ID, and the server
// refused the second as a duplicate.
TEST(MessageIDTest, PostingsThatShareTheirTimeAndAuthorStillDiffer) {
  const std::tm local = Local(2026, 3, 4, 12, 30, 15);
  struct Case {
    std::tm when;
    const char* from;
  } cases[] = {
      {local, "Ann <ann@example.org>"},
      {local, "Ann <ann@example.org>"},
      {local, "Anm <ann@example.orh>"},           // the same sum of characters
      {Local(2026, 3, 5, 12, 30, 15), "Ann <ann@example.org>"},  // day 5: the same day letter
      {local, ""},
      {local, ""},
  };
  std::set<std::string> ids;
  for (const Case& c : cases) {
    const std::string id = MakeMessageID(c.when, c.from, "news.example.org");
    EXPECT_TRUE(ids.insert(id).second) << "given twice: " << id;
  }
  // The parts before the distinction are those of the one moment as they always were.
  const std::string first = *ids.begin();
  EXPECT_EQ(first.substr(0, 8), "<QX.iCMM");
}

TEST(MessageIDTest, DistinctionsCountAndCarrySystemRandomBits) {
  std::set<std::string> counts, randoms;
  for (int i = 0; i < 200; ++i) {
    const std::string d = PostingDistinction();
    const size_t dot = d.find('.');
    ASSERT_NE(dot, std::string::npos) << d;
    EXPECT_TRUE(counts.insert(d.substr(0, dot)).second) << d;
    randoms.insert(d.substr(dot + 1));
  }
  // 64 random bits: 200 draws of one value each would be a generator that is not random.
  EXPECT_EQ(randoms.size(), 200u);
}

// A scripted random source shows the draw rule: a letter from the first number, else a digit
// from a second one, else both drawn again.
class ListRandom : public RandomSource {
 public:
  explicit ListRandom(std::vector<int32_t> values) : values_(std::move(values)) {}
  int32_t Next() override { return values_[i_++ % values_.size()]; }

 private:
  std::vector<int32_t> values_;
  size_t i_ = 0;
};

TEST(MessageIDTest, EmptyFromLineDrawsTheNumberAndTheDrawRuleSkipsOtherCharacters) {
  // 0x1E0 & 0x160 = 0x160 = 352; then 'Q'; a miss (0x20) and the digit '7'; a miss twice
  // (0x20, 0x20) and both drawn again: 'B'; then ten 'C'.
  std::vector<int32_t> values = {0x1E0, 'Q', 0x20, '7', 0x20, 0x20, 'B'};
  values.insert(values.end(), 10, 'C');
  ListRandom random(values);
  const std::string id =
      MakeMessageID(Local(2020, 1, 1, 23, 59, 0), "", "server", random, "7.00000000000000ff");
  EXPECT_EQ(id.substr(0, 8), "<QX.aAXX");
  EXPECT_EQ(id.substr(8), "352Q7BCCCCCCCCCC.7.00000000000000ff@server>");
}

TEST(MessageIDTest, ServerNamePart) {
  const std::tm local = Local(2026, 3, 5, 0, 7, 30);
  struct Case {
    const char* server;
    const char* right;
  } cases[] = {
      {"news.Example.ORG", "@example.org>"},
      {"my.news.example.org", "@news.example.org>"},
      {"Reader.Example.Org", "@reader.example.org>"},
      {"127.0.0.1:1190", "@127.0.0.1>"},
      {"nntps://News.example.net:563", "@example.net>"},
  };
  for (const Case& c : cases) {
    const std::string id = MakeMessageID(local, "x", c.server);
    const std::string right = c.right;
    ASSERT_GE(id.size(), right.size());
    EXPECT_EQ(id.substr(id.size() - right.size()), right) << c.server;
  }
}

}  // namespace
