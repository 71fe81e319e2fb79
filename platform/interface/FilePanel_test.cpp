/*
 * Checks what reaches a panel's target for chosen files, for a cancel and for an answer that comes
 * after the panel is destroyed. The headless display gives queued answers in place of a user; a
 * request with no answer queued stays pending. The recording window is the target, so its message
 * list shows the outcome.
 */
#include "platform/interface/FilePanel.h"

#include <gtest/gtest.h>

#include "platform/app/AppDefs.h"
#include "platform/interface/HeadlessWindowTest.h"

namespace {

using testing_support::HeadlessWindowTest;
using testing_support::kSettleLimit;

constexpr uint32_t kDecodeFile = FourCharCode("Mdec");

class FilePanelTest : public HeadlessWindowTest {
 protected:
  std::vector<std::string> RefsOf(const BMessage& message) {
    std::vector<std::string> paths;
    entry_ref ref;
    // Refs are read by rising index until FindRef fails, which keeps them in index order for the
    // comparison.
    for (int32_t i = 0; message.FindRef("refs", i, &ref) == B_OK; ++i) paths.push_back(ref.path);
    return paths;
  }
};

TEST_F(FilePanelTest, ChosenFilesReachTheTargetAsRefs) {
  Show();
  BMessenger target(window_);
  display_.QueueFilePanelAnswer(std::vector<std::string>{"/tmp/one.uue", "/tmp/two.uue"});
  BFilePanel panel(B_OPEN_PANEL, &target);
  panel.Show();
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  auto received = MessagesWith(B_REFS_RECEIVED);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(RefsOf(received[0]), (std::vector<std::string>{"/tmp/one.uue", "/tmp/two.uue"}));
  EXPECT_TRUE(MessagesWith(B_CANCEL).empty());
}

TEST_F(FilePanelTest, CancelReachesTheTarget) {
  Show();
  BMessenger target(window_);
  display_.QueueFilePanelAnswer(std::nullopt);
  BFilePanel panel(B_OPEN_PANEL, &target);
  panel.Show();
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  EXPECT_EQ(MessagesWith(B_CANCEL).size(), 1u);
  EXPECT_TRUE(MessagesWith(B_REFS_RECEIVED).empty());
}

// The panel returns at once; the answer may come after the panel object itself has gone.
TEST_F(FilePanelTest, AnswerGivenLaterCarriesThePanelsOwnMessage) {
  Show();
  BMessenger target(window_);
  auto* message = new BMessage(kDecodeFile);
  message->AddInt32("part", 3);
  {
    // The panel owns the message and destroys it at the end of this block; "part" can only arrive
    // if Show took a copy.
    BFilePanel panel(B_OPEN_PANEL, &target, nullptr, 0, false, message);
    panel.Show();
  }
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  EXPECT_EQ(display_.PendingFilePanelCount(), 1);
  // Nothing may be sent yet, not even a B_CANCEL because the panel went away.
  EXPECT_TRUE(window_->Messages().empty());

  // Queueing an answer now completes the pending request.
  display_.QueueFilePanelAnswer(std::vector<std::string>{"/tmp/article.txt"});
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  auto received = MessagesWith(kDecodeFile);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(RefsOf(received[0]), std::vector<std::string>{"/tmp/article.txt"});
  EXPECT_EQ(received[0].GetInt32("part", -1), 3);
}

}  // namespace
