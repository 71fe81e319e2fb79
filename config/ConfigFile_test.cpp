// Writing the settings after a dialog's Apply: the dialog has closed, so a file that cannot be
// written is said on the status panel.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/OrvikWin.h"
#include "config/SettingsFile.h"
#include "tests/support/SessionFixture.h"

namespace {

using ConfigWriteTest = SessionFixture;

TEST_F(ConfigWriteTest, SettingsFileThatCannotBeWrittenIsReported) {
  const std::string path = env_.DataDir() + "/" + kSettingsFileName;
  // A directory of that name, not empty, cannot be replaced by the new file.
  ASSERT_TRUE(std::filesystem::create_directories(path + "/held"));
  window_->Session().settings.Update(
      [](SettingsRecord& settings) { settings.Organization = "Example Org"; });
  EXPECT_FALSE(window_->ConfigWrite());
  EXPECT_TRUE(status_->AnyLineHolds(std::string("i: ") + kSettingsFileName +
                                    " not written: cannot replace "))
      << status_->Text();
  EXPECT_TRUE(std::filesystem::is_directory(path + "/held"));

  // Once the way is clear the same record is written, and nothing more is said about the file.
  std::filesystem::remove_all(path);
  const std::vector<std::string> before = status_->Lines();
  EXPECT_TRUE(window_->ConfigWrite());
  EXPECT_EQ(ParseSettingsFile(env_.ReadDataFile(kSettingsFileName)).Organization, "Example Org");
  const std::vector<std::string> after = status_->Lines();
  for (size_t i = before.size(); i < after.size(); ++i) {
    EXPECT_EQ(after[i].find(" not written: "), std::string::npos) << status_->Text();
  }
}

}  // namespace
