// The reading order: the next and previous unread article over threads' flags, the wrap to the
// next group, and the order a group file's threads are read in (a cut References chain kept in
// its thread).
#include "reader/ReadingOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/GroupFile.h"

namespace {

using Flags = std::vector<std::vector<bool>>;

UnreadFlagsOf Over(const Flags& flags) {
  return [&flags](size_t thread) -> const std::vector<bool>& { return flags[thread]; };
}

TEST(ReadingOrderTest, NextAndPreviousUnreadOverTheThreadsFlags) {
  struct Case {
    const char* name;
    Flags flags;
    ReadingSpot at;
    std::optional<ReadingSpot> next;
    std::optional<ReadingSpot> previous;
  };
  const std::vector<Case> cases = {
      {"later in the thread", {{1, 0, 1}}, {0, 0}, ReadingSpot{0, 2}, std::nullopt},
      {"next thread's first unread",
       {{1, 0}, {0, 0, 1, 1}},
       {0, 0},
       ReadingSpot{1, 2},
       std::nullopt},
      {"threads without unread skipped",
       {{1}, {0, 0}, {}, {0, 1}},
       {0, 0},
       ReadingSpot{3, 1},
       std::nullopt},
      {"nothing after the last", {{0, 1}, {1, 0}}, {1, 0}, std::nullopt, ReadingSpot{0, 1}},
      {"back in the thread", {{1, 1, 1}}, {0, 2}, std::nullopt, ReadingSpot{0, 1}},
      {"back to an earlier thread's last unread",
       {{1, 1, 0}, {0}, {0, 1}},
       {2, 1},
       std::nullopt,
       ReadingSpot{0, 1}},
      {"the article itself is not next", {{1}}, {0, 0}, std::nullopt, std::nullopt},
      {"from a read article", {{0, 0}, {1}}, {0, 1}, ReadingSpot{1, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NextUnreadSpot(c.flags.size(), Over(c.flags), c.at), c.next);
    EXPECT_EQ(PreviousUnreadSpot(Over(c.flags), c.at), c.previous);
  }
}

TEST(ReadingOrderTest, TheNextGroupIsOneWithUnreadArticlesOrNeverFetched) {
  struct Case {
    const char* name;
    std::vector<GroupToRead> groups;
    size_t current;
    std::optional<size_t> next;
  };
  const std::vector<Case> cases = {
      {"the next with unread", {{0, true}, {0, true}, {3, true}}, 0, 2},
      {"a never fetched group", {{1, true}, {0, false}, {3, true}}, 0, 1},
      {"no wrap round to the first", {{5, true}, {0, true}}, 1, std::nullopt},
      {"nothing left", {{5, true}, {0, true}, {0, true}}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NextGroupToRead(c.groups, c.current), c.next);
  }
}

struct Article {
  std::string id;
  bool unread;
  std::string references;
};

std::string AreaOf(const std::vector<Article>& articles) {
  std::string area;
  for (const Article& a : articles) {
    area += "Subject " + a.id + "\nauthor\nMon, 01 Jan 2024\n<" + a.id + "@x>\n" +
            (a.unread ? "1" : "0") + "\n" + a.references + "\n";
  }
  return area + "\n";
}

// The Message-IDs read one after another from the first unread article of the group on.
std::string ReadingFromTheStart(std::string area, bool unreadOnly) {
  GroupReadingOrder order(area.data(), area.size() - 1, unreadOnly);
  std::string read;
  std::optional<ReadingSpot> spot = order.FirstUnread();
  while (spot) {
    const int32_t offset = order.ThreadAt(spot->thread).offsets[spot->article];
    read += area.substr(area.find('<', offset) + 1, 1);
    EXPECT_EQ(order.SpotOf(offset), spot);
    order.MarkRead(*spot);
    spot = order.NextUnread(*spot);
  }
  return read;
}

TEST(ReadingOrderTest, AGroupIsReadThreadByThreadWithCutChainsInTheirThread) {
  struct Case {
    const char* name;
    std::vector<Article> articles;
    std::string expected;
  };
  // c's References were cut to its parent b, a reply of a: it is read in a's thread.
  const std::vector<Article> cut = {{"a", true, "0"},
                                    {"d", true, "0"},
                                    {"b", true, "<a@x>"},
                                    {"c", true, "<b@x>"},
                                    {"e", true, "<d@x>"}};
  std::vector<Article> someRead = cut;
  someRead[2].unread = false;
  someRead[1].unread = false;
  std::vector<Article> noneUnread = cut;
  for (Article& a : noneUnread) a.unread = false;
  const std::vector<Case> cases = {
      {"every article", cut, "abcde"},
      {"read ones left out", someRead, "ace"},
      {"nothing to read", noneUnread, ""},
  };
  for (const Case& c : cases) {
    for (bool unreadOnly : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (unreadOnly ? " (unread view)" : ""));
      EXPECT_EQ(ReadingFromTheStart(AreaOf(c.articles), unreadOnly), c.expected);
    }
  }
}

// The unread view lists a thread where its first unread article is: once its first article is
// read, the thread moves after the others. The order keeps the list as it was shown, and the
// article read since stays read.
TEST(ReadingOrderTest, ArticlesReadSinceTheListWasShownKeepItsOrder) {
  std::string area = AreaOf({{"a", false, "0"}, {"d", true, "0"}, {"b", true, "<a@x>"}});
  const int32_t a = 0;
  struct Case {
    const char* name;
    std::vector<int32_t> readSinceListed;
    std::string firstRows;  // the first article of each thread row
    ReadingSpot firstUnread;
  };
  const std::vector<Case> cases = {
      {"as the file is now", {}, "da", {0, 0}},
      {"as the list was shown", {a}, "ad", {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = area;
    GroupReadingOrder order(area.data(), area.size() - 1, true, c.readSinceListed);
    EXPECT_EQ(area, before);
    std::string rows;
    for (size_t thread = 0; thread < order.Threads(); ++thread) {
      rows += area.substr(area.find('<', order.ThreadAt(thread).offsets.front()) + 1, 1);
    }
    EXPECT_EQ(rows, c.firstRows);
    EXPECT_EQ(order.FirstUnread(), c.firstUnread);
  }
}

}  // namespace
