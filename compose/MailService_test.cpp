// The mail service with a stand-in for sendmail: a small program that records its arguments
// and what it read, and answers with a given exit status.
#include "compose/MailService.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/storage/ScratchDirectory.h"

namespace {

class MailServiceTest : public ::testing::Test {
 protected:
  // A sendmail that runs `body` (a shell script; the program itself is started without one).
  std::string FakeSendmail(const std::string& body) {
    EXPECT_TRUE(dir_.Write("sendmail", "#!/bin/sh\n" + body));
    chmod(dir_.Sub("sendmail").c_str(), 0755);
    return dir_.Sub("sendmail");
  }
  ScratchDirectory dir_;
};

TEST_F(MailServiceTest, MessageGoesToStandardInputAndRecipientsNeverToArguments) {
  SendmailService mail(FakeSendmail("printf '%s\\n' \"$@\" > " + dir_.Sub("args") +
                                    "\ncat > " + dir_.Sub("stdin") + "\n"));
  const std::string message =
      FormatMailMessage({"", "bob@example.org", "Hi", "Thu, 05 Mar 2026 00:07:30 GMT", "Hello"});
  MailResult result = mail.Submit(message, false);
  EXPECT_TRUE(result.Delivered()) << result.errors;
  EXPECT_EQ(dir_.Read("args"), "-t\n-oi\n");
  EXPECT_EQ(dir_.Read("stdin"), message);
  result = mail.Submit(message, true);
  EXPECT_TRUE(result.Delivered());
  EXPECT_EQ(dir_.Read("args"), "-t\n-oi\n-odq\n");
}

TEST_F(MailServiceTest, FailureIsReportedWithTheErrorOutputAndNoSigpipe) {
  // Exits at once without reading a message far larger than a pipe holds.
  SendmailService mail(FakeSendmail("echo 'no recipients found in headers' >&2\nexit 1\n"));
  const MailResult result = mail.Submit(std::string(4 << 20, 'x'), false);
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_FALSE(result.Delivered());
  EXPECT_NE(result.errors.find("no recipients found in headers"), std::string::npos);
}

TEST_F(MailServiceTest, MissingProgramIsNotStarted) {
  SendmailService mail(dir_.Sub("no-such-sendmail"));
  const MailResult result = mail.Submit("To: x\n\nx\n", false);
  EXPECT_FALSE(result.started);
  EXPECT_FALSE(result.Delivered());
  EXPECT_FALSE(result.errors.empty());
}

TEST(MailMessageTest, HeadersAndBody) {
  EXPECT_EQ(FormatMailMessage({"Ann <a@x>", "b@x", "Re: Hi", "D", "text\n"}),
            "From: Ann <a@x>\nTo: b@x\nSubject: Re: Hi\nDate: D\nX-Mailer: Orvik 1.0b (Linux)\n"
            "\ntext\n");
  const std::string utf8 = FormatMailMessage({"", "b@x", "Grüße", "D", "Schön"});
  EXPECT_NE(utf8.find("Subject: =?UTF-8?B?R3LDvMOfZQ==?=\n"), std::string::npos);
  EXPECT_NE(utf8.find("MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
                      "Content-Transfer-Encoding: 8bit\n\nSchön\n"),
            std::string::npos);
}

}  // namespace
