#include "app/StaleFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/storage/ScratchDirectory.h"

namespace {

// A process id no running program can have: above the largest the kernel hands out.
constexpr const char* kGonePid = "99999999";

// The temporary files of a rewrite that a crash interrupted (a full copy of a group file, say)
// used to stay in the data directory for ever. At start-up the program's own leftovers go;
// everything else, and whatever a link points at, stays.
TEST(StaleFilesTest, RemovesOnlyTheProgramsOwnLeftovers) {
  ScratchDirectory data;
  ScratchDirectory elsewhere;
  ASSERT_FALSE(data.Path().empty());
  ASSERT_TRUE(elsewhere.Write("precious", "keep me\n"));
  const std::string running = std::to_string(getpid());

  const std::set<std::string> stale = {
      "tempqx1",
      "TempNGL",
      "Ftemp",
      std::string(".QX00.ngf.tmp-") + kGonePid + "-0-123456",
      std::string(".Subscribed.tmp-") + kGonePid + "-17-9",
      std::string("..orvikConfig.tmp-") + kGonePid + "-3-42",
  };
  const std::set<std::string> kept = {
      "QX00.ngf",
      "Subscribed",
      ".orvikConfig",
      "NewsGroups",
      "Killfile",
      "tempqx1.old",
      "tempqx",
      "QX00.ngf.tmp-1-2-3",                 // not hidden: not a name the program makes
      ".QX01.ngf.tmp-1-2",                  // one number short
      ".QX01.ngf.tmp-1-2-3x",               // something after the numbers
      ".tmp-1-2-3",                         // no file name before the marker
      ".QX02.ngf.tmp-" + running + "-0-1",  // a program still running writes it
  };
  for (const std::string& name : stale) ASSERT_TRUE(data.Write(name, "half a copy\n")) << name;
  for (const std::string& name : kept) ASSERT_TRUE(data.Write(name, "data\n")) << name;
  // Links with stale names, a directory with one, and a stale name inside a subdirectory.
  const std::string linkName = std::string(".QX03.ngf.tmp-") + kGonePid + "-1-1";
  ASSERT_TRUE(data.MakeLink(linkName, elsewhere.Sub("precious")));
  ASSERT_TRUE(data.MakeLink("Ftemp.link", elsewhere.Sub("precious")));
  ASSERT_EQ(unlink(data.Sub("TempNGL").c_str()), 0);
  ASSERT_TRUE(data.MakeLink("TempNGL", elsewhere.Sub("precious")));
  ASSERT_TRUE(data.MakeDir("qxSent"));
  ASSERT_TRUE(data.Write("qxSent/tempqx1", "not at the top\n"));
  ASSERT_TRUE(data.MakeDir(std::string(".dir.tmp-") + kGonePid + "-0-0"));

  EXPECT_EQ(RemoveStaleFiles(data.Path()), static_cast<int>(stale.size()) - 1);

  for (const std::string& name : stale) {
    if (name == "TempNGL") continue;
    EXPECT_FALSE(data.Exists(name)) << name;
  }
  for (const std::string& name : kept) EXPECT_EQ(data.Read(name), "data\n") << name;
  EXPECT_TRUE(data.Exists(linkName));
  EXPECT_TRUE(data.Exists("TempNGL"));
  EXPECT_EQ(elsewhere.Read("precious"), "keep me\n");
  EXPECT_EQ(data.Read("qxSent/tempqx1"), "not at the top\n");
  EXPECT_TRUE(data.Exists(std::string(".dir.tmp-") + kGonePid + "-0-0"));
}

TEST(StaleFilesTest, MissingDirectoryIsNothingToDo) {
  ScratchDirectory data;
  EXPECT_EQ(RemoveStaleFiles(data.Sub("orvik")), 0);
  EXPECT_EQ(RemoveStaleFiles(""), 0);
}

}  // namespace
