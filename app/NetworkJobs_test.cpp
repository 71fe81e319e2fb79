// Network jobs are kept apart: a command that starts one is refused while another runs,
// whichever way it arrives, and closing the main window waits for every job.
#include <gtest/gtest.h>

#include "app/CommandCodes.h"
#include "app/OrvikWin.h"
#include "platform/app/Message.h"
#include "tests/support/SessionFixture.h"

namespace {

class NetworkJobsTest : public SessionFixture {};

// The Group menu's "Update Group" and "Update All" once started a second job beside a running
// one; the two then freed the thread list's items twice when the program quit.
TEST_F(NetworkJobsTest, JobCommandsAreRefusedWhileOneRuns) {
  JobRunner::LockoutHold aJobRuns(window_->Session().jobs);
  for (uint32_t command : {kMugg, kMuga, kMget}) {
    ASSERT_TRUE(window_->Lock());
    BMessage message(command);
    window_->MessageReceived(&message);
    window_->Unlock();
    EXPECT_EQ(window_->Session().jobs.LastWorker(), -1) << "command " << command;
    EXPECT_TRUE(window_->Session().jobs.LockedOut());
  }
  EXPECT_TRUE(status_->WaitFor("i: Function locked out", std::chrono::seconds(5)))
      << status_->Text();
}

TEST_F(NetworkJobsTest, ClosingWaitsForEveryRunningJob) {
  window_->Session().jobs.RunningJobs = 1;
  EXPECT_FALSE(window_->QuitRequested());
  window_->Session().jobs.RunningJobs = 0;
}

}  // namespace
