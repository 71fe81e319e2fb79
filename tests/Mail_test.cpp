// E-mail through the system's mail system (exim's sendmail, delivering to a local mailbox): a
// new mail from the main window arrives with its headers and body; a message the mail system
// refuses keeps the window open and shows its error output; a queued mail is taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "config/SettingsFile.h"
#include "tests/support/InnServer.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

// A local address, so delivery ends in a mailbox file on this machine that the test can read.
constexpr char kRecipient[] = "root@localhost";

// What a shell command prints.
std::string Output(const std::string& command) {
  std::string out;
  // The pipe carries standard output only; a command's error output is not part of the result. If
  // the pipe can't be opened the result is empty, the same as for a command that prints nothing.
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The mailbox file the mail system delivers `address` to, as it says itself.
std::string MailboxOf(const std::string& address) {
  const std::string routed = Output("exim4 -bt " + address + " 2>/dev/null");
  // The search includes the slash so that only a route to a file matches. For "root@localhost ->
  // /var/mail/mail" the arrow is at 15, the path starts at 18, and with the LF at 32 the length is
  // 32 - 15 - 3 = 14.
  const size_t arrow = routed.find("-> /");
  if (arrow != std::string::npos) return routed.substr(arrow + 3, routed.find('\n', arrow) - arrow - 3);
  // Without a file route in the output, the user's name gives the conventional path:
  // root@localhost becomes /var/mail/root.
  return "/var/mail/" + address.substr(0, address.find('@'));
}

// The message in `mailbox` whose Subject line holds `token`, waited for (bounded).
std::string DeliveredMessage(const std::string& mailbox, const std::string& token) {
  const auto deadline = std::chrono::steady_clock::now() + 30s * TestTimeScale();
  while (std::chrono::steady_clock::now() < deadline) {
    // The mailbox is opened afresh on each pass, since it may not exist yet and grows when the
    // mail arrives. A failed open just gives empty text and another try.
    std::ifstream in(mailbox, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    const size_t at = text.find("Subject: " + token);
    if (at != std::string::npos) {
      // Messages in the mailbox each begin with a "From " line, without the colon of the header.
      // The match includes the LF before it, hence the + 1; the first message has no LF in front
      // and starts at 0.
      size_t start = text.rfind("\nFrom ", at);
      start = start == std::string::npos ? 0 : start + 1;
      const size_t end = text.find("\nFrom ", at);
      return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    std::this_thread::sleep_for(100ms);
  }
  // Empty means that the time ran out, so callers have to check for it before looking at headers.
  return "";
}

class MailScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    StartInn();
    // The fresh group name serves only as a unique word in the Subject, which tells this run's
    // mail from older ones in the same mailbox.
    token_ = NewInnGroupName("mail");
    SettingsRecord settings;
    settings.NewsServer = "127.0.0.1";
    settings.FromLine = "Ann Mailer <ann@localhost>";
    settings.RealName = "Ann Mailer";
    settings.EmailAddress = "ann@localhost";
    program_.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
    // The signature has three lines, the last without an LF, so that the delivery test can check
    // that only the first two are sent.
    program_.WriteDataFile("Sigfile", "Ann\nhttps://example.org/ann\nthird line without LF");
    ASSERT_TRUE(program_.Start());
    ASSERT_TRUE(status_.WaitFor("i: Network - Ready", 30s)) << status_.Text();
    program_.Run(WaitLine(60));
  }
  void TearDown() override { EXPECT_TRUE(program_.Quit()); }

  std::string token_;
  ProgramHarness program_;
  StatusHistory status_{program_.Display()};
};

TEST_F(MailScenario, NewMailIsDeliveredWithItsHeadersBodyAndSignature) {
  // The doubled backslashes keep the body on one script line, with the breaks written as \n. Its
  // second line begins with a dot, which has to arrive neither removed nor doubled.
  std::string out = program_.Run(
      "menu Orvik Ctrl \"New Email\"\n"
      "type Orvik-Mailer mailto \"Root <" + std::string(kRecipient) + ">\"\n"
      "type Orvik-Mailer subject \"" + token_ + " hello\"\n"
      "type Orvik-Mailer Body \"Hello by mail.\\n.a line with a dot\\n\"\n"
      "click Orvik-Mailer EG\n"
      "click Orvik-Mailer \"FButton@Send Email Now!\"\n" + WaitLine(60) + "windows\n");
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  // The script ends by listing the open windows, so the mailer's absence here means that it closed
  // after sending.
  EXPECT_EQ(out.find("Orvik-Mailer"), std::string::npos) << out;
  EXPECT_TRUE(status_.Contains("i: Mail Sent.")) << status_.Text();
  const std::string message = DeliveredMessage(MailboxOf(kRecipient), token_);
  ASSERT_FALSE(message.empty()) << MailboxOf(kRecipient);
  // The LF on both sides makes each check match a whole header line, not a part of some longer
  // one.
  EXPECT_NE(message.find("\nTo: Root <root@localhost>\n"), std::string::npos) << message;
  EXPECT_NE(message.find("\nFrom: Ann Mailer <ann@localhost>\n"), std::string::npos) << message;
  EXPECT_NE(message.find("\nX-Mailer: Orvik 1.0b (Linux)\n"), std::string::npos) << message;
  EXPECT_NE(message.find("\n\nHello by mail.\n.a line with a dot\n\n--\nAnn\n"
                         "https://example.org/ann\n"),
            std::string::npos)
      << message;
  EXPECT_EQ(message.find("third line"), std::string::npos) << message;
}

TEST_F(MailScenario, RefusedMailKeepsTheWindowAndShowsWhy) {
  // A To line that names nobody: sendmail -t finds no recipient and exits 1.
  std::string out = program_.Run(
      "menu Orvik Ctrl \"New Email\"\ntype Orvik-Mailer mailto \"Nobody:;\"\n"
      "type Orvik-Mailer subject \"" + token_ + " refused\"\ntype Orvik-Mailer Body text\n"
      "click Orvik-Mailer \"FButton@Queue Email to send!\"\n" + WaitLine(60) +
      "alerts\nalert Done\nprint Orvik-Mailer\n");
  // The refusal has to show in three ways: an alert titled "Mail", the mailer window still open,
  // and the typed body still in it, so the user loses nothing.
  EXPECT_NE(out.find("alert \"Mail\""), std::string::npos) << out;
  EXPECT_NE(out.find("did not take this e-mail"), std::string::npos) << out;
  EXPECT_NE(out.find("window \"Orvik-Mailer\""), std::string::npos) << out;
  EXPECT_NE(out.find("text=\"text\""), std::string::npos) << out;
  EXPECT_FALSE(status_.Contains("i: Mail Queued."));
  EXPECT_FALSE(status_.Contains("i: Mail Sent."));
}

// Checks only that the mail system accepted the message, by the closed window and the status line;
// it doesn't wait for delivery.
TEST_F(MailScenario, QueuedMailIsTaken) {
  std::string out = program_.Run(
      "menu Orvik Ctrl \"New Email\"\ntype Orvik-Mailer mailto " + std::string(kRecipient) +
      "\ntype Orvik-Mailer subject \"" + token_ + " queued\"\ntype Orvik-Mailer Body later\n"
      "click Orvik-Mailer \"FButton@Queue Email to send!\"\n" + WaitLine(60) + "windows\n");
  EXPECT_EQ(out.find("Orvik-Mailer"), std::string::npos) << out;
  EXPECT_TRUE(status_.Contains("i: Mail Queued.")) << status_.Text();
}

// A NUL typed into the Subject once ended it silently, and a To line of many recipients went
// to the mail system as one line past 998 octets. The first is refused with its reason before
// the mail system sees anything; the second is folded, and every recipient gets it.
TEST_F(MailScenario, NulIsRefusedAndALongToLineIsFolded) {
  std::string out = program_.Run(
      "menu Orvik Ctrl \"New Email\"\ntype Orvik-Mailer mailto " + std::string(kRecipient) +
      "\ntype Orvik-Mailer subject \"" + token_ + " nul" + std::string(1, '\0') + "cut\"\n" +
      "type Orvik-Mailer Body text\nclick Orvik-Mailer \"FButton@Send Email Now!\"\n" +
      WaitLine(60) + "alerts\nalert Done\nwindows\n");
  EXPECT_NE(out.find("the Subject holds a NUL character"), std::string::npos) << out;
  EXPECT_NE(out.find("window \"Orvik-Mailer\""), std::string::npos) << out;
  EXPECT_FALSE(status_.Contains("i: Mail Sent."));

  std::string to = kRecipient;
  for (int i = 0; to.size() < 1200; ++i) to += ", Root " + std::to_string(i) + " <" + kRecipient + ">";
  out = program_.Run("type Orvik-Mailer mailto \"" + to + "\"\ntype Orvik-Mailer subject \"" +
                     token_ + " many\"\nclick Orvik-Mailer \"FButton@Send Email Now!\"\n" +
                     WaitLine(60) + "windows\n");
  EXPECT_EQ(out.find("Orvik-Mailer"), std::string::npos) << out;
  const std::string message = DeliveredMessage(MailboxOf(kRecipient), token_ + " many");
  ASSERT_FALSE(message.empty());
  const std::string headers = message.substr(0, message.find("\n\n"));
  size_t longest = 0;
  for (size_t pos = 0; pos < headers.size();) {
    size_t end = headers.find('\n', pos);
    if (end == std::string::npos) end = headers.size();
    longest = std::max(longest, end - pos);
    pos = end + 1;
  }
  EXPECT_LE(longest, 998u) << headers;
  EXPECT_NE(headers.find("Root 0 <root@localhost>"), std::string::npos) << headers;
}

}  // namespace
