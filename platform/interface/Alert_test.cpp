#include "platform/interface/Alert.h"

#include <gtest/gtest.h>

#include "platform/display/headless/HeadlessDisplay.h"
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
