#include "compose/MessageID.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
  EXPECT_EQ(id.substr(8 + number.size() + 13), "@example.org>");
  // The same moment and author give the same Message-ID.
  EXPECT_EQ(id, MakeMessageID(local, "Ann <ann@example.org>", "news.example.org"));
  EXPECT_NE(id, MakeMessageID(Local(2026, 3, 5, 0, 7, 31), "Ann <ann@example.org>",
                              "news.example.org"));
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
  const std::string id = MakeMessageID(Local(2020, 1, 1, 23, 59, 0), "", "server", random);
  EXPECT_EQ(id.substr(0, 8), "<QX.aAXX");
  EXPECT_EQ(id.substr(8), "352Q7BCCCCCCCCCC@server>");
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
