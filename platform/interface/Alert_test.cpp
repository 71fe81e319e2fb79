#include "platform/interface/Alert.h"

#include <gtest/gtest.h>

#include "platform/app/AppDefs.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/interface/HeadlessWindowTest.h"
#include "platform/kernel/Activity.h"
#include "platform/kernel/OS.h"

namespace {

constexpr int64_t kSettleLimit = 10'000'000;

class AlertTest : public ::testing::Test {
 protected:
  void SetUp() override { display::SetBackend(&display_); }
  void TearDown() override { display::SetBackend(nullptr); }

  static BAlert* Question(int32_t escapeButton = -1) {
    auto* alert = new BAlert("Resend", "An unsent article was found.", "Delete", "Later", "Send");
    if (escapeButton >= 0) alert->SetShortcut(escapeButton, B_ESCAPE);
    return alert;
  }

  display::HeadlessDisplay display_;
};

TEST_F(AlertTest, QueuedAnswersChooseButtonsByLabelOrEscape) {
  struct Case {
    const char* answer;
    int32_t escapeButton;  // -1: the default (the first button)
    int32_t expected;
  };
  const Case cases[] = {
      {"Send", -1, 2},    {"Later", -1, 1},         {"<escape>", -1, 0},
      {"<escape>", 2, 2}, {"No such button", 1, 1},  // an answer naming no button is taken as
                                                     // Escape
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_TRUE(display_.QueueAlertAnswer(c.answer));
    EXPECT_EQ(Question(c.escapeButton)->Go(), c.expected);
  }
  auto alerts = display_.Alerts();
  ASSERT_EQ(alerts.size(), 5u);
  EXPECT_EQ(alerts[0].title, "Resend");
  EXPECT_EQ(alerts[0].text, "An unsent article was found.");
  EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"Delete", "Later", "Send"}));
  EXPECT_EQ(alerts[0].answer, 2);
}

// Go blocks its thread until the answer comes; an answer for a waiting alert must name one of
// its buttons.
TEST_F(AlertTest, GoWaitsForAnAnswerGivenLater) {
  thread_id asker = spawn_thread([](void*) -> int32_t { return Question(1)->Go(); }, "asker",
                                 B_NORMAL_PRIORITY, nullptr);
  ASSERT_EQ(resume_thread(asker), B_OK);
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  ASSERT_EQ(display_.PendingAlertCount(), 1);
  EXPECT_EQ(display_.Alerts().at(0).answer, -1);

  EXPECT_FALSE(display_.QueueAlertAnswer("Maybe"));
  EXPECT_EQ(display_.PendingAlertCount(), 1);
  ASSERT_TRUE(display_.QueueAlertAnswer("<escape>"));
  status_t answer = -1;
  ASSERT_EQ(wait_for_thread(asker, &answer), B_OK);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(display_.PendingAlertCount(), 0);
  EXPECT_EQ(display_.Alerts().at(0).answer, 1);
}

TEST_F(AlertTest, WithoutADisplayTheEscapeButtonIsTheAnswer) {
  display::SetBackend(nullptr);
  EXPECT_EQ(Question(2)->Go(), 2);
}

}  // namespace

namespace {

using testing_support::HeadlessWindowTest;

constexpr uint32_t kAnswer = FourCharCode("Mqan");
constexpr uint32_t kOther = FourCharCode("Mugg");

class AsyncAlertTest : public HeadlessWindowTest {
 protected:
  // Asks from the window's thread with the answer addressed to the window.
  void Ask(int32_t escapeButton = -1) {
    ASSERT_TRUE(window_->Lock());
    auto* alert = new BAlert("Quit", "Stop the fetch and quit?", "Keep fetching", "Stop and quit");
    if (escapeButton >= 0) alert->SetShortcut(escapeButton, B_ESCAPE);
    auto* invoker = new BInvoker(new BMessage(kAnswer));
    invoker->SetTarget(window_);
    EXPECT_EQ(alert->Go(invoker), B_OK);
    window_->Unlock();
  }
  std::vector<int32_t> Answers() {
    std::vector<int32_t> answers;
    for (const BMessage& message : MessagesWith(kAnswer)) {
      int32_t which = -1;
      EXPECT_EQ(message.FindInt32("which", &which), B_OK);
      answers.push_back(which);
    }
    return answers;
  }
};

// The asker goes on with its messages while the question waits; the answer comes as a message.
TEST_F(AsyncAlertTest, GoWithAnInvokerReturnsAtOnceAndTheAnswerComesAsAMessage) {
  Show();
  Ask();
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit)) << "a waiting question leaves all idle";
  EXPECT_EQ(display_.PendingAlertCount(), 1);
  ASSERT_EQ(window_->PostMessage(kOther), B_OK);
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  EXPECT_EQ(MessagesWith(kOther).size(), 1u) << "the window handled a message meanwhile";
  EXPECT_TRUE(Answers().empty());

  ASSERT_TRUE(display_.QueueAlertAnswer("Stop and quit"));
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  EXPECT_EQ(Answers(), std::vector<int32_t>{1});

  // A queued answer, and Escape, which chooses the first button unless told otherwise.
  ASSERT_TRUE(display_.QueueAlertAnswer("<escape>"));
  Ask();
  ASSERT_TRUE(display_.QueueAlertAnswer("<escape>"));
  Ask(/*escapeButton=*/1);
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  EXPECT_EQ(Answers(), (std::vector<int32_t>{1, 0, 1}));
}

// An answer that comes after its window has gone is dropped, not sent to freed memory.
TEST_F(AsyncAlertTest, AnAnswerForAWindowThatHasGoneIsDropped) {
  Show();
  Ask();
  ASSERT_TRUE(platform::WaitUntilIdle(kSettleLimit));
  ASSERT_TRUE(BLooper::QuitAndWait(windowId_, kSettleLimit));
  EXPECT_TRUE(display_.QueueAlertAnswer("Stop and quit"));
  EXPECT_EQ(display_.PendingAlertCount(), 0);
}

}  // namespace
