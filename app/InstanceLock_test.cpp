#include "app/InstanceLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/storage/ScratchDirectory.h"

namespace {

using Result = InstanceLock::Result;

// Two programs on one data directory tore its group files. The lock is an flock, which two
// separate opens conflict on even inside one process, so each case plays both programs here.
TEST(InstanceLockTest, TheSecondOnOneDataDirectoryIsRefusedWhicheverStartsFirst) {
  struct Case {
    const char* name;
    bool existsForFirst;   // the data directory exists when the first program starts
    bool existsForSecond;  // ... and when the second does
  };
  const Case cases[] = {
      {"both find it", true, true},
      {"neither finds it", false, false},
      {"the first made it after starting", false, true},
      {"it went away while the first ran", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory home;
    const std::string data = home.Sub("orvik");
    if (c.existsForFirst) {
      ASSERT_TRUE(home.MakeDir("orvik"));
    }
    InstanceLock first;
    ASSERT_EQ(first.Take(data), Result::kHeld);
    if (c.existsForSecond && !c.existsForFirst) {
      ASSERT_TRUE(home.MakeDir("orvik"));
    }
    if (!c.existsForSecond && c.existsForFirst) {
      ASSERT_EQ(rmdir(data.c_str()), 0);
    }

    InstanceLock second;
    EXPECT_EQ(second.Take(data), Result::kAlreadyRunning);
    // Taking the lock wrote nothing.
    EXPECT_EQ(home.Exists("orvik"), c.existsForSecond);

    // Once the first has ended, the next start runs.
    first.Release();
    EXPECT_EQ(second.Take(data), Result::kHeld);
  }
}

TEST(InstanceLockTest, OtherDataDirectoriesAndLinksToOne) {
  ScratchDirectory one;
  ScratchDirectory other;
  ASSERT_TRUE(one.MakeDir("orvik"));
  ASSERT_TRUE(other.MakeDir("orvik"));
  InstanceLock first;
  ASSERT_EQ(first.Take(one.Sub("orvik")), Result::kHeld);
  InstanceLock elsewhere;
  EXPECT_EQ(elsewhere.Take(other.Sub("orvik")), Result::kHeld);

  // A home whose data directory is a link to the first's is the same data directory.
  ScratchDirectory linked;
  ASSERT_TRUE(linked.MakeLink("orvik", one.Sub("orvik")));
  InstanceLock throughLink;
  EXPECT_EQ(throughLink.Take(linked.Sub("orvik")), Result::kAlreadyRunning);

  InstanceLock noHome;
  EXPECT_EQ(noHome.Take(""), Result::kUnavailable);
}

}  // namespace
