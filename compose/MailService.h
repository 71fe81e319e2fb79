// Handing an e-mail to the system's mail service: the message text, and `sendmail -t -oi`
// (with -odq to leave it in the queue) started without a shell, the recipients read from the
// message's own To line and never put among its arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct MailFields {
  std::string from;  // no From line when empty: the mail system chooses the sender
  std::string to;
  std::string subject;
  std::string date;  // FormatArticleDate
  std::string body;  // LF line ends
};

// The message as sendmail reads it: From (when given), To, Subject, Date, X-Mailer, the MIME
// lines for UTF-8 text when it is not ASCII (the Subject and the From name then encoded), an
// empty line and the body, every line ending in LF and the last one too. Header lines too long
// are folded (AddHeaderLine). When one cannot be, or a value holds a CR, LF or NUL, `*refusal`
// (when given) says why and the message must not be sent; it is empty otherwise.
std::string FormatMailMessage(const MailFields& fields, std::string* refusal = nullptr);

struct MailResult {
  bool started = false;  // the mail program could be started
  int exitCode = -1;     // its exit status; -1 when it did not exit by itself
  std::string errors;    // what it wrote on its output and error output (cut to a few KB)
  bool Delivered() const { return started && exitCode == 0; }
};

// The mail system. The program's is sendmail; tests may put in another.
class MailService {
 public:
  virtual ~MailService() = default;
  // Submits `message`; `queue` leaves it in the queue instead of delivering at once.
  virtual MailResult Submit(std::string_view message, bool queue) = 0;
};

// Runs the sendmail program found first among `PATH`'s directories, /usr/sbin and /usr/lib.
class SendmailService : public MailService {
 public:
  SendmailService() = default;
  // Runs `program` (an absolute path) instead, for tests.
  explicit SendmailService(std::string program) : program_(std::move(program)) {}
  MailResult Submit(std::string_view message, bool queue) override;

  // The arguments after the program's name.
  static std::vector<std::string> Arguments(bool queue);

 private:
  std::string program_;
};

MailService& CurrentMailService();
// Puts in `service` (null: sendmail again); the caller keeps it alive while it is set.
void SetMailService(MailService* service);
