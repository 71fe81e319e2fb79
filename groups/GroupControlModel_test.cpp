#include "groups/GroupControlModel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "groups/Subscriptions.h"
#include "platform/storage/ScratchDirectory.h"

namespace {

using Lines = std::vector<std::string>;

TEST(GroupListLinesTest, EveryGroupLineBadLinesSkipped) {
  // The last group line is kept (no "remove the last item"), and a long or malformed line in the
  // middle is skipped without ending the list.
  const std::string longLine = std::string(300, 'a') + " y";
  const std::string file = "260307 090500\nalt.one y\n" + longLine +
                           "\nno-status\n two y\nbad\tname y\ncr.line y\r\n\ncomp.Two m\n"
                           "alt.last n\n7 Groups listed.";
  EXPECT_EQ(GroupListLines(file), (Lines{"alt.one y", "comp.Two m", "alt.last n"}));
  EXPECT_EQ(GroupListLines("260307 090500\na y\nb y\n2 Groups listed.\n"), (Lines{"a y", "b y"}));
  EXPECT_TRUE(GroupListLines("").empty());
  EXPECT_TRUE(GroupListLines("260307 090500").empty());
  // A last line without LF is not taken: it may be cut short.
  EXPECT_EQ(GroupListLines("s\na y\nb y"), (Lines{"a y"}));
}

TEST(GroupSearchTest, IgnoresCaseAndWalksMatchesInOrder) {
  const Lines texts = {"alt.Comp.OS y", "misc.test y", "comp.os.linux y", "COMP.OS m", "x y"};
  GroupSearch search(texts);
  struct Case {
    const char* query;
    size_t start;
    int32_t found;
  };
  const Case cases[] = {
      {"comp.os", 0, 0}, {"Comp.OS", 1, 2}, {"comp.os", 3, 3}, {"comp.os", 4, -1},
      {"comp.os", 99, -1}, {"", 1, 1},    {"y\nmisc", 0, -1},
      // A match may not run from one text into the next.
      {"y misc", 0, -1}, {"s y", 0, 0},  {"x y", 0, 2}, {"x y", 3, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search.Find(c.query, c.start), c.found) << c.query << " from " << c.start;
  }
  EXPECT_EQ(GroupSearch({}).Find("", 0), -1);
}

TEST(SubscribeTest, NewGroupsToTheTopOnceEach) {
  EXPECT_EQ(WithSubscribed({"old y"}, {"a y", "old y", "b y", "a y"}),
            (Lines{"b y", "a y", "old y"}));
  EXPECT_EQ(WithSubscribed({}, {}), Lines{});
  EXPECT_EQ(WithoutRows({"a y", "b y", "c y", "d y"}, {3, 1, 1, 9, -1}), (Lines{"a y", "c y"}));
}

// Saving: a new group never takes the name of a group file still lying in the directory, and
// only the groups the user dropped lose their files.
TEST(GroupControlSaveTest, LeftoverFileKeepsItsNumberAndOnlyDroppedGroupsGo) {
  ScratchDirectory dir;
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir.Path() + "/" + name) << bytes;
  };
  write("Subscribed", "2\na.g y\nQX00.ngf\nb.g y\nQX02.ngf\n");
  write("QX00.ngf", "990101 010000\n");
  write("QX01.ngf", "leftover records\n");
  write("QX02.ngf", "990101 010000\n");
  write("NewsGroups", "not a group file");
  ASSERT_TRUE(SaveSubscriptions(dir.Path(), {"c.g y", "a.g y"}));
  std::ifstream in(dir.Path() + "/Subscribed");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "2\nc.g y\nQX03.ngf\na.g y\nQX00.ngf\n");
  EXPECT_EQ(access((dir.Path() + "/QX00.ngf").c_str(), F_OK), 0);
  EXPECT_EQ(access((dir.Path() + "/QX01.ngf").c_str(), F_OK), 0);
  EXPECT_NE(access((dir.Path() + "/QX02.ngf").c_str(), F_OK), 0);
  EXPECT_EQ(access((dir.Path() + "/NewsGroups").c_str(), F_OK), 0);
}

}  // namespace
