// The main window's side of the archives through the whole program: an index that cannot be
// written is said, with the reason, on the status panel.
#include <gtest/gtest.h>

#include <string>

#include "archive/ArchiveIndex.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"

namespace {

TEST(MainWindowArchive, AnIndexThatCannotBeWrittenSaysWhy) {
  ProgramHarness program;
  StatusHistory status{program.Display()};
  ASSERT_TRUE(program.MakeDataFolder("kept"));
  ASSERT_TRUE(program.MakeDataFolder(std::string("kept/") + kArchiveIndexName));
  ASSERT_TRUE(program.Start());
  EXPECT_EQ(program.Run("alert \"Yes, Rebuild.\"\nmenu Orvik Group \"Rebuild Kept Index\"\nwait\n"),
            "ok\nok\nok\n");
  EXPECT_TRUE(status.AnyLineHolds("i: Kept index not written: cannot replace ")) << status.Text();
  EXPECT_TRUE(status.AnyLineHolds("Is a directory")) << status.Text();
  EXPECT_TRUE(program.Quit());
}

}  // namespace
