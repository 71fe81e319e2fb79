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

// A kill during an archive's index rewrite left "kept/.index.tmp-*" for good: the archive folders
// are cleaned of replacements too, but nothing else in them goes, and a folder that is a link to
// somewhere else is not entered.
TEST(StaleFilesTest, ArchiveFoldersLoseTheirStaleReplacementsOnly) {
  ScratchDirectory data;
  const std::string staleIndex = std::string(".index.tmp-") + kGonePid + "-0-77";
  const std::string running = ".index.tmp-" + std::to_string(getpid()) + "-1-2";
  for (const char* folder : {"kept", "sent"}) {
    SCOPED_TRACE(folder);
    ASSERT_TRUE(data.MakeDir(folder));
    for (const std::string& name : {staleIndex, std::string(".k3.tmp-") + kGonePid + "-4-5"}) {
      ASSERT_TRUE(data.Write(std::string(folder) + "/" + name, "half an index\n"));
    }
    // The scratch names of the data directory are article names in an archive.
    for (const std::string& name : {std::string("index"), std::string("k0"), running,
                                    std::string("tempqx1"), std::string("Ftemp")}) {
      ASSERT_TRUE(data.Write(std::string(folder) + "/" + name, "data\n"));
    }
  }
  // A folder inside an archive is not the archive's.
  ASSERT_TRUE(data.MakeDir("kept/old"));
  ASSERT_TRUE(data.Write("kept/old/" + staleIndex, "older\n"));

  EXPECT_EQ(RemoveStaleFiles(data.Path()), 4);

  for (const char* folder : {"kept", "sent"}) {
    SCOPED_TRACE(folder);
    const std::string in = std::string(folder) + "/";
    EXPECT_FALSE(data.Exists(in + staleIndex));
    EXPECT_FALSE(data.Exists(in + ".k3.tmp-" + kGonePid + "-4-5"));
    for (const std::string& name : {std::string("index"), std::string("k0"), running,
                                    std::string("tempqx1"), std::string("Ftemp")}) {
      EXPECT_EQ(data.Read(in + name), "data\n") << name;
    }
  }
  EXPECT_EQ(data.Read("kept/old/" + staleIndex), "older\n");
}

// The archive folders themselves as links: what they point at is left alone.
TEST(StaleFilesTest, LinkedArchiveFoldersAreNotEntered) {
  ScratchDirectory data;
  ScratchDirectory elsewhere;
  const std::string staleIndex = std::string(".index.tmp-") + kGonePid + "-0-77";
  ASSERT_TRUE(elsewhere.Write(staleIndex, "not ours\n"));
  ASSERT_TRUE(data.MakeLink("kept", elsewhere.Path()));
  ASSERT_TRUE(data.MakeLink("sent", elsewhere.Path()));
  EXPECT_EQ(RemoveStaleFiles(data.Path()), 0);
  EXPECT_EQ(elsewhere.Read(staleIndex), "not ours\n");
}

TEST(StaleFilesTest, MissingDirectoryIsNothingToDo) {
  ScratchDirectory data;
  EXPECT_EQ(RemoveStaleFiles(data.Sub("orvik")), 0);
  EXPECT_EQ(RemoveStaleFiles(""), 0);
}

}  // namespace
