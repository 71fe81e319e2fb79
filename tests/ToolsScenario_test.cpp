// The small tools through the whole program: the ROT13 tool opened from the "Tools" menu.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ProgramHarness.h"

namespace {

// How many lines of `text` start with `prefix`.
int CountLines(const std::string& text, const std::string& prefix) {
  int count = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, prefix.size(), prefix) == 0) ++count;
    at = end + 1;
  }
  return count;
}

TEST(ToolsScenario, Rot13ToolTurnsItsOwnTextAndApplyOpensNoSecondTool) {
  ProgramHarness program;
  ASSERT_TRUE(program.Start());
  ASSERT_EQ(program.Run("menu Orvik Tools ROT-13\n"), "ok\n");
  // "Apply ROT13" sends the same code as the menu item; it must turn the text, not open a tool.
  std::string out = program.Run(
      "type \"Orvik-ROT13 Tool\" Body \"Hello, World 123\"\n"
      "click \"Orvik-ROT13 Tool\" RButton\n"
      "print \"Orvik-ROT13 Tool\"\n"
      "windows\n");
  EXPECT_NE(out.find("text=\"Uryyb, Jbeyq 123\""), std::string::npos) << out;
  EXPECT_EQ(CountLines(out, "window \"Orvik-ROT13 Tool\""), 2) << out;  // print + windows
  out = program.Run("click \"Orvik-ROT13 Tool\" RButton\nprint \"Orvik-ROT13 Tool\"\n");
  EXPECT_NE(out.find("text=\"Hello, World 123\""), std::string::npos) << out;
  // An empty text stays empty; the menu opens a second, independent tool.
  out = program.Run("type \"Orvik-ROT13 Tool\" Body \"\"\nclick \"Orvik-ROT13 Tool\" RButton\n"
                    "menu Orvik Tools ROT-13\nwindows\n");
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  EXPECT_EQ(CountLines(out, "window \"Orvik-ROT13 Tool\""), 2) << out;
  EXPECT_EQ(program.Run("click \"Orvik-ROT13 Tool\" QButton\nclick \"Orvik-ROT13 Tool\" "
                        "QButton\nwindows\n")
                .find("ROT13"),
            std::string::npos);
}

}  // namespace
