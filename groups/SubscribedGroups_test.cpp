// The Subscribed file as one model: which entries name group files, and finding the selected one.
#include "groups/SubscribedGroups.h"

#include <gtest/gtest.h>

#include "index/GroupFileStore.h"

namespace {

// A Subscribed file could name any file of the data directory as a group file: the settings
// were then "marked read", had records appended and were rewritten.
TEST(SubscribedGroupsTest, OnlyGroupFileNamesAreGroupFiles) {
  struct Case {
    const char* name;
    bool groupFile;
  };
  for (Case c : std::initializer_list<Case>{{"QX00.ngf", true},
                                            {"QX123.ngf", true},
                                            {".orvikConfig", false},
                                            {"NewsGroups", false},
                                            {"LatestGroups", false},
                                            {"Subscribed", false},
                                            {"QX.ngf", false},
                                            {"QX1a.ngf", false},
                                            {"QX00.ngf\r", false},
                                            {"../QX00.ngf", false},
                                            {"QX0000000000000000000000000000000001.ngf", false}}) {
    EXPECT_EQ(GroupFileStore::IsGroupFileName(c.name), c.groupFile) << c.name;
  }
  SubscribedGroups groups("3\na y\n.orvikConfig\nb y\nNewsGroups\nc y\nQX02.ngf\n");
  EXPECT_EQ(groups.Find("a", -1), nullptr);
  EXPECT_EQ(groups.Find("b", -1), nullptr);
  ASSERT_NE(groups.Find("c", -1), nullptr);
  EXPECT_EQ(groups.Find("c", -1)->fileName, "QX02.ngf");
}

// Written by an editor with CR LF line ends, the file named its group files with a CR.
TEST(SubscribedGroupsTest, CrLfLineEndsAreNoPartOfTheNames) {
  SubscribedGroups groups("2\r\ncomp.os y\r\nQX00.ngf\r\nalt.x m\r\nQX01.ngf\r\n");
  ASSERT_EQ(groups.Entries().size(), 2u);
  EXPECT_EQ(groups.Entries()[0].groupLine, "comp.os y");
  EXPECT_EQ(groups.Entries()[0].fileName, "QX00.ngf");
  const SubscribedEntry* second = groups.Find("", 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->groupName, "alt.x");
  EXPECT_EQ(second->fileName, "QX01.ngf");
}

}  // namespace
