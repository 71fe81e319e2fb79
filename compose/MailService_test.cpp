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

// A To line of many recipients once went out as one line past the 998 octets a mail line may
// hold; a value that cannot be folded, or holds a NUL or a line break, is refused.
TEST(MailMessageTest, LongHeaderLinesAreFoldedAndWhatCannotGoOutIsRefused) {
  std::string to;
  for (int i = 0; i < 80; ++i) to += (i ? ", reader" : "reader") + std::to_string(i) + "@example.org";
  struct Case {
    std::string to, subject;
    const char* refusal;
  } cases[] = {
      {to, "Hi", ""},
      {"b@x", std::string(1200, 's'), "Subject has a word too long"},
      {"b@x", std::string("a\0b", 3), "Subject holds a NUL character"},
      {"b@x\rBcc: c@x", "Hi", "To field must be one line"},
  };
  for (const Case& c : cases) {
    std::string refusal = "unset";
    const std::string message = FormatMailMessage({"", c.to, c.subject, "D", "text\n"}, &refusal);
    if (*c.refusal != '\0') {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
      continue;
    }
    EXPECT_EQ(refusal, "");
    const std::string headers = message.substr(0, message.find("\n\n") + 1);
    std::string unfolded;
    size_t pos = 0;
    while (pos < headers.size()) {
      const size_t end = headers.find('\n', pos);
      EXPECT_LE(end - pos, 998u);
      if (headers[pos] != ' ' && pos != 0) unfolded += '\n';
      unfolded += headers.substr(pos, end - pos);
      pos = end + 1;
    }
    EXPECT_NE(unfolded.find("To: " + c.to + "\n"), std::string::npos) << message;
  }
}

}  // namespace
