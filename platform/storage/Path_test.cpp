/*
 * Checks how BPath turns its input into an absolute, tidied path, and which status it reports when
 * it cannot. The tests on fixed paths such as /home/news create none of them, so their results
 * rest on the text alone. The tests that depend on the working directory or on links build real
 * directories in a ScratchDirectory, which is removed when the test ends. A refused path is
 * expected to read as "" rather than as a partial result.
 */
#include "platform/storage/Path.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/storage/ScratchDirectory.h"
#include "platform/storage/StorageDefs.h"

namespace {

// A null leaf and an empty one are separate inputs: both leave the path as it is, so expectLeaf
// then comes from the path itself.
struct PathCase {
  const char* path;
  const char* leaf;
  const char* expectPath;
  const char* expectLeaf;
};

TEST(PathTest, TidiesPathsAndSplitsOffTheLeaf) {
  const PathCase cases[] = {
      {"/home/news/orvik/Killfile", nullptr, "/home/news/orvik/Killfile", "Killfile"},
      {"/home//news/./orvik/", nullptr, "/home/news/orvik", "orvik"},
      {"/home/news/tmp/../orvik", nullptr, "/home/news/orvik", "orvik"},
      {"/home/news", "orvik/sent/qxSent-0", "/home/news/orvik/sent/qxSent-0", "qxSent-0"},
      {"/home/news/", "", "/home/news", "news"},
      {"/../..", nullptr, "/", ""},
      {"/", nullptr, "/", ""},
  };
  for (const PathCase& c : cases) {
    BPath path(c.path, c.leaf);
    // A std::string must not be built from a null pointer, so a null leaf is spelled out for the
    // trace.
    SCOPED_TRACE(std::string(c.path) + " + " + (c.leaf ? c.leaf : "(null)"));
    ASSERT_EQ(path.InitCheck(), B_OK);
    EXPECT_STREQ(path.Path(), c.expectPath);
    EXPECT_STREQ(path.Leaf(), c.expectLeaf);
  }
}

TEST(PathTest, ParentAndAppend) {
  BPath path("/home/news/orvik");
  BPath parent;
  ASSERT_EQ(path.GetParent(&parent), B_OK);
  EXPECT_STREQ(parent.Path(), "/home/news");
  ASSERT_EQ(BPath("/home").GetParent(&parent), B_OK);
  EXPECT_STREQ(parent.Path(), "/");
  EXPECT_EQ(BPath("/").GetParent(&parent), B_ENTRY_NOT_FOUND);

  ASSERT_EQ(path.Append("kept"), B_OK);
  ASSERT_EQ(path.Append("index"), B_OK);
  EXPECT_STREQ(path.Path(), "/home/news/orvik/kept/index");
  EXPECT_STREQ(path.Leaf(), "index");
  // A null leaf succeeds and changes nothing, unlike the absolute one below.
  EXPECT_EQ(path.Append(nullptr), B_OK);
  EXPECT_STREQ(path.Path(), "/home/news/orvik/kept/index");

  // An absolute path cannot be appended; the object is left unset rather than half-built.
  EXPECT_EQ(path.Append("/etc/passwd"), B_BAD_VALUE);
  EXPECT_NE(path.InitCheck(), B_OK);
  EXPECT_STREQ(path.Path(), "");
  // The failed append left the object unset, so even a leaf that was accepted earlier is now
  // refused.
  EXPECT_EQ(path.Append("index"), B_BAD_VALUE);
}

TEST(PathTest, BadInputGivesResultsNotCrashes) {
  BPath unset;
  EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
  EXPECT_STREQ(unset.Path(), "");
  EXPECT_STREQ(unset.Leaf(), "");
  BPath parent;
  EXPECT_EQ(unset.GetParent(&parent), B_NO_INIT);

  // BPath also takes an entry_ref pointer; the cast picks the string constructor.
  EXPECT_EQ(BPath(static_cast<const char*>(nullptr)).InitCheck(), B_BAD_VALUE);
  EXPECT_EQ(BPath("").InitCheck(), B_BAD_VALUE);
  EXPECT_EQ(BPath("/home", "/etc").InitCheck(), B_BAD_VALUE);

  // Program code copies paths and names into buffers of these sizes.
  std::string longName(B_FILE_NAME_LENGTH, 'n');
  // 256 characters need 257 bytes with the NUL, one more than B_FILE_NAME_LENGTH.
  BPath tooLongName("/tmp", longName.c_str());
  EXPECT_EQ(tooLongName.InitCheck(), B_NAME_TOO_LONG);
  EXPECT_STREQ(tooLongName.Path(), "");
  std::string longPath;
  while (longPath.size() < static_cast<size_t>(B_PATH_NAME_LENGTH)) longPath += "/abcdefgh";
  // Nine bytes a round stop at 114 rounds, 1026 bytes; each component is only 8 long, so only the
  // whole path's limit can refuse it.
  EXPECT_EQ(BPath(longPath.c_str()).InitCheck(), B_NAME_TOO_LONG);
  // The longest name that fits: 255 characters plus the NUL fill 256 bytes, and the slash is not
  // part of the name.
  EXPECT_EQ(BPath(std::string(B_FILE_NAME_LENGTH - 1, 'n').insert(0, "/").c_str()).InitCheck(),
            B_OK);
}

TEST(PathTest, RelativePathsStartAtTheWorkingDirectory) {
  ScratchDirectory scratch;
  ASSERT_FALSE(scratch.Path().empty());
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(scratch.Path().c_str()), 0);
  char here[PATH_MAX];
  // Asked again after chdir because getcwd gives the directory without links, which may differ
  // from scratch.Path() if /tmp is a link.
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  BPath path("orvik/Subscribed");
  // The working directory belongs to the whole process, so it is restored before the checks; they
  // also show that the path was fixed at construction.
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(path.InitCheck(), B_OK);
  EXPECT_EQ(std::string(path.Path()), std::string(here) + "/orvik/Subscribed");
}

TEST(PathTest, NormalizeResolvesLinkedDirectories) {
  ScratchDirectory scratch;
  ASSERT_TRUE(scratch.MakeDir("real"));
  ASSERT_TRUE(scratch.MakeLink("alias", "real"));
  // Despite its name this link also leads to the directory, so following it would end in "/real".
  ASSERT_TRUE(scratch.MakeLink("file-link", "real"));
  char real[PATH_MAX];
  ASSERT_NE(realpath(scratch.Path().c_str(), real), nullptr);

  // No Killfile exists in "real", so normalizing needs the directory but not the leaf.
  BPath path(scratch.Sub("alias").c_str(), "Killfile", true);
  ASSERT_EQ(path.InitCheck(), B_OK);
  EXPECT_EQ(std::string(path.Path()), std::string(real) + "/real/Killfile");
  // The leaf itself is never followed.
  BPath leaf(scratch.Sub("file-link").c_str(), nullptr, true);
  EXPECT_EQ(std::string(leaf.Path()), std::string(real) + "/file-link");
  // Without normalizing, the link stays in the path.
  EXPECT_EQ(std::string(BPath(scratch.Sub("alias").c_str(), "Killfile").Path()),
            scratch.Sub("alias/Killfile"));
  EXPECT_EQ(BPath(scratch.Sub("missing/Killfile").c_str(), nullptr, true).InitCheck(),
            B_ENTRY_NOT_FOUND);
}

TEST(PathTest, FromEntryRef) {
  entry_ref ref("/home/news/orvik/attached/picture.jpg");
  EXPECT_EQ(ref.Name(), "picture.jpg");
  BPath path(&ref);
  EXPECT_STREQ(path.Path(), "/home/news/orvik/attached/picture.jpg");
  EXPECT_TRUE(path == "/home/news/orvik/attached/picture.jpg");
  EXPECT_EQ(entry_ref("/").Name(), "");
  EXPECT_EQ(entry_ref("/home/news/").Name(), "news");
  EXPECT_EQ(BPath(static_cast<const entry_ref*>(nullptr)).InitCheck(), B_BAD_VALUE);
}

}  // namespace
