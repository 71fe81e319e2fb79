// The main window opens where the WindowPlaces file of the data directory says it was left, when
// that place is one it may have, and leaves its place there when the program ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/display/DisplayState.h"
#include "tests/support/ProgramHarness.h"

namespace {

const BRect kFirstFrame(40, 50, 630, 460);

TEST(WindowPlaces, TheMainWindowOpensAtItsRememberedPlaceWhenItMayHaveIt) {
  struct Case {
    const char* file;
    BRect expected;
  };
  const Case cases[] = {
      {"Orvik 100 120 700 500\n", BRect(100, 120, 800, 620)},
      {"Orvik-Reader 10 10 900 700\nOrvik 100 120 700 500\n", BRect(100, 120, 800, 620)},
      {"Orvik 100 120 300 200\n", kFirstFrame},  // smaller than its smallest size
      {"Orvik 100 120 seven 500\n", kFirstFrame},
      {"Orvik-Reader 100 120 700 500\n", kFirstFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ProgramHarness program;
    program.WriteDataFile("WindowPlaces", c.file);
    ASSERT_TRUE(program.Start());
    auto window = program.Display().FindWindow("Orvik");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->frame, c.expected);
  }
}

TEST(WindowPlaces, TheMainWindowLeavesItsPlaceAndKeepsTheOtherWindowsLines) {
  ProgramHarness program;
  program.WriteDataFile("WindowPlaces", "Orvik-Reader 25 60 900 700\n");
  ASSERT_TRUE(program.Start());
  EXPECT_EQ(program.Run("resize Orvik 800 560\n"), "ok\n");
  ASSERT_TRUE(program.Quit());
  EXPECT_EQ(program.ReadDataFile("WindowPlaces"),
            "Orvik 40 50 800 560\nOrvik-Reader 25 60 900 700\n");
}

// A link planted at the file's name is neither read nor written through: its target keeps its
// bytes, and the program's own file takes the link's place.
TEST(WindowPlaces, ALinkAtTheFilesNameIsNotFollowed) {
  ProgramHarness program;
  program.WriteDataFile("Elsewhere", "Orvik 100 120 700 500\n");
  ASSERT_EQ(symlink("Elsewhere", (program.DataDir() + "/WindowPlaces").c_str()), 0);
  ASSERT_TRUE(program.Start());
  auto window = program.Display().FindWindow("Orvik");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->frame, kFirstFrame);
  EXPECT_EQ(program.Run("resize Orvik 600 420\n"), "ok\n");
  ASSERT_TRUE(program.Quit());
  EXPECT_EQ(program.ReadDataFile("Elsewhere"), "Orvik 100 120 700 500\n");
  EXPECT_FALSE(std::filesystem::is_symlink(program.DataDir() + "/WindowPlaces"));
  EXPECT_EQ(program.ReadDataFile("WindowPlaces"), "Orvik 40 50 600 420\n");
}

TEST(WindowPlaces, AWindowClosedWhereItOpenedWritesNothing) {
  ProgramHarness program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Quit());
  EXPECT_FALSE(std::filesystem::exists(program.DataDir() + "/WindowPlaces"));
}

}  // namespace
