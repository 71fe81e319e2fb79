/*
 * Checks the home lookup by changing HOME and comparing find_directory, UserHomeDirectory and
 * OrvikDataDirectory with the expected paths. HOME belongs to the process, so the fixture saves it
 * before each test and restores it afterwards.
 */
#include "platform/storage/FindDirectory.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/storage/Path.h"
#include "platform/storage/ScratchDirectory.h"
#include "platform/storage/StorageDefs.h"

namespace {

// Points HOME at a scratch directory for the test and puts the old value back afterwards.
class FindDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.Path().empty());
    // Copies the value, as the setenv below may invalidate getenv's pointer. An unset HOME leaves
    // savedHome_ empty, so TearDown removes the variable instead of setting it to "".
    if (const char* home = getenv("HOME")) savedHome_ = home;
    ASSERT_EQ(setenv("HOME", scratch_.Path().c_str(), 1), 0);
  }
  void TearDown() override {
    if (savedHome_) {
      setenv("HOME", savedHome_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }
  ScratchDirectory scratch_;
  std::optional<std::string> savedHome_;
};

TEST_F(FindDirectoryTest, UserDirectoryIsHome) {
  BPath path;
  ASSERT_EQ(find_directory(B_USER_DIRECTORY, &path), B_OK);
  EXPECT_EQ(std::string(path.Path()), scratch_.Path());
  EXPECT_EQ(OrvikDataDirectory(), scratch_.Path() + "/orvik");
  ASSERT_EQ(path.Append("orvik"), B_OK);
  EXPECT_EQ(std::string(path.Path()), OrvikDataDirectory());

  // Trailing slashes are dropped before "/orvik" is added, while "/" alone must give "/orvik" and
  // not "//orvik".
  ASSERT_EQ(setenv("HOME", (scratch_.Path() + "//").c_str(), 1), 0);
  EXPECT_EQ(OrvikDataDirectory(), scratch_.Path() + "/orvik");
  ASSERT_EQ(setenv("HOME", "/", 1), 0);
  EXPECT_EQ(OrvikDataDirectory(), "/orvik");
}

TEST_F(FindDirectoryTest, CreatesAMissingHomeOnlyWhenAsked) {
  // Neither "new" nor "home" exists, so creation has to make the parent too; without createIt the
  // path is returned and the disk stays untouched.
  std::string home = scratch_.Sub("new/home");
  ASSERT_EQ(setenv("HOME", home.c_str(), 1), 0);
  BPath path;
  ASSERT_EQ(find_directory(B_USER_DIRECTORY, &path), B_OK);
  EXPECT_FALSE(scratch_.Exists("new"));
  ASSERT_EQ(find_directory(B_USER_DIRECTORY, &path, true), B_OK);
  EXPECT_EQ(std::string(path.Path()), home);
  struct stat st;
  ASSERT_EQ(stat(home.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  // A regular file stands where a parent directory is needed, so creation fails and the path set
  // by the earlier call must be cleared.
  ASSERT_TRUE(scratch_.Write("file", ""));
  ASSERT_EQ(setenv("HOME", scratch_.Sub("file/home").c_str(), 1), 0);
  EXPECT_EQ(find_directory(B_USER_DIRECTORY, &path, true), B_NOT_A_DIRECTORY);
  EXPECT_NE(path.InitCheck(), B_OK);
}

TEST_F(FindDirectoryTest, FallsBackToThePasswordEntryWithoutHome) {
  struct passwd* pw = getpwuid(getuid());
  if (pw == nullptr || pw->pw_dir == nullptr || *pw->pw_dir == '\0') {
    GTEST_SKIP() << "no password entry for this user";
  }
  // HOME is ignored by getpwuid, so this is the expected fallback; it is trimmed the same way
  // UserHomeDirectory trims its result.
  std::string expected = pw->pw_dir;
  while (expected.size() > 1 && expected.back() == '/') expected.pop_back();
  ASSERT_EQ(setenv("HOME", "", 1), 0);
  EXPECT_EQ(UserHomeDirectory(), expected);
  ASSERT_EQ(unsetenv("HOME"), 0);
  EXPECT_EQ(UserHomeDirectory(), expected);
  EXPECT_EQ(OrvikDataDirectory(), expected == "/" ? "/orvik" : expected + "/orvik");
}

TEST_F(FindDirectoryTest, BadArguments) {
  // Starts with a set path to show that an unknown kind also clears the old value.
  BPath path("/somewhere");
  EXPECT_EQ(find_directory(static_cast<directory_which>(42), &path), B_BAD_VALUE);
  EXPECT_NE(path.InitCheck(), B_OK);
  EXPECT_EQ(find_directory(B_USER_DIRECTORY, nullptr), B_BAD_VALUE);
}

}  // namespace
