// The start-up purge as the main window reports it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/OrvikWin.h"
#include "index/DateStamp.h"
#include "tests/support/SessionFixture.h"

namespace {

class PurgeKillFilesTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    window_->Session().clock = &clock_;
  }
  FixedClock clock_{2026, 2, 11};
};

TEST_F(PurgeKillFilesTest, ReportsCheckedOrExpired) {
  env_.WriteDataFile("Killfile", "a@x\n260210\n1\nb@x\n000000\n0\n");
  window_->PurgeKillFiles();
  EXPECT_TRUE(status_->Contains("i: 1 Kills expired")) << status_->Text();
  EXPECT_EQ(env_.ReadDataFile("Killfile"), "b@x\n000000\n0\n");
  window_->PurgeKillFiles();
  EXPECT_TRUE(status_->Contains("i: Killfile Checked.")) << status_->Text();
}

TEST_F(PurgeKillFilesTest, NoKillfileSaysNothing) {
  window_->PurgeKillFiles();
  EXPECT_FALSE(status_->AnyLineHolds("Kill")) << status_->Text();
}

// A Killfile the purge will not take apart is left as it is, and the status panel says so.
TEST_F(PurgeKillFilesTest, RefusalIsShown) {
  const std::string text = "a@x\n260210\n1\n" + std::string(size_t{2} << 20, 'o') + "\n000000\n0\n";
  env_.WriteDataFile("Killfile", text);
  window_->PurgeKillFiles();
  EXPECT_TRUE(status_->AnyLineHolds("Killfile not purged: ")) << status_->Text();
  EXPECT_FALSE(status_->AnyLineHolds("Kills expired")) << status_->Text();
  EXPECT_TRUE(env_.ReadDataFile("Killfile") == text);
}

}  // namespace
