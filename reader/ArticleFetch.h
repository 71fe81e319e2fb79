// Fetching one article for the reader window: the record behind a row of a thread's article
// list is marked read in its group file, the article is asked for with GROUP, HEAD and BODY
// (sent together, read in order), stored in the Currentarticle file and split into the header
// and body texts the window shows, with the sender's address taken from its From header. A
// plain object over a news session and the group file store; what it shows while it works goes
// to an ArticleReport.
//
// The Currentarticle file (reader/StoredArticle.h): the header lines as the server sent them,
// every CR stored as a blank, then the three bytes ". \n", then the body lines in the same way,
// then a line of two blanks. A dot-stuffed line is stored without its doubled dot, except a
// header line that would then read as the end of the headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "nntp/NewsConnection.h"
#include "reader/StoredArticle.h"

class GroupFileStore;

// The name of the article file in the data directory.
inline constexpr char kCurrentArticleName[] = "Currentarticle";

// What a fetch shows while it runs: the status panel and the reader's views in the program, a
// recording in tests.
class ArticleReport {
 public:
  virtual ~ArticleReport() = default;
  // The record's subject and author, before anything is sent.
  virtual void Record(const std::string& subject, const std::string& author) = 0;
  // A command sent (without its CR LF), and the status code of its answer.
  virtual void Sent(const char* command) = 0;
  virtual void Answered(int code) = 0;
  // The connection broke in the middle of an answer and was closed.
  virtual void ConnectionLost() = 0;
  // The headers are asked for (false) or have come and the body is on its way (true).
  virtual void Fetching(bool body) = 0;
  // The article came but the Currentarticle file could not be written, for `reason`.
  virtual void NotStored(const std::string& reason) = 0;
};

// A report that shows nothing, for fetches nobody watches (benchmarks, fuzz harnesses).
class SilentArticleReport : public ArticleReport {
 public:
  void Record(const std::string&, const std::string&) override {}
  void Sent(const char*) override {}
  void Answered(int) override {}
  void ConnectionLost() override {}
  void Fetching(bool) override {}
  void NotStored(const std::string&) override {}
};

// How a fetch ended.
enum class ArticleResult {
  kNoGroupFile,     // the group file is not there: nothing changed and nothing was sent
  kNoRecord,        // no whole record at that offset: nothing marked, nothing sent
  kBadMessageID,    // the record's Message-ID cannot go into a command: marked, nothing sent
  kGroupRefused,    // GROUP failed or was answered other than 211: the views keep their text
  kHeadFailed,      // the connection failed before the headers were whole
  kHeadGone,        // HEAD answered 430
  kHeadUnexpected,  // HEAD answered other than 221
  kBodyFailed,      // the connection failed before the body was whole
  kBodyGone,        // BODY answered 430
  kBodyUnexpected,  // BODY answered other than 222
  kNotStored,       // the article came but the Currentarticle file could not be written
  kShown,           // the article is in Currentarticle and in the texts
};

// The text both views show after a failed fetch, or null when the views keep their text.
const char* ArticleFailureText(ArticleResult result);

// What a fetch gives the window.
struct ArticleText {
  std::string subject;        // the record's first line
  std::string author;         // the record's second line
  std::string messageID;      // the record's fourth line
  bool marked = false;        // the record's read flag was written (or was "0" already)
  std::string headerText;     // the header lines as stored, up to the "." line
  std::string bodyText;       // from the blank after that dot to the end of the file
  std::string senderAddress;  // from the From header; empty when none was found
  bool cut = false;           // the article was larger than kMaxBodyBytes and was cut
};

class ArticleFetch {
 public:
  // Bytes of one record read from the group file.
  static constexpr size_t kRecordReadBytes = 4096;
  // The most of an article's body kept, whatever its size: the rest is skipped on the wire, and
  // a body that runs on past what the connection's reader skips goes with the connection.
  static constexpr size_t kMaxBodyBytes = size_t{256} << 20;
  // The most of its headers kept.
  static constexpr size_t kMaxHeaderBytes = size_t{4} << 20;

  // `maxBodyBytes` is the most of a body kept (kMaxBodyBytes but in tests).
  ArticleFetch(NewsSession& session, GroupFileStore& store, ArticleReport& report,
               size_t maxBodyBytes = kMaxBodyBytes);

  // Fetches the article of the record at `recordOffset` (counted from the end of the group
  // file's stamp line) of `groupFile`, from `group`, into Currentarticle and `out`.
  ArticleResult Fetch(const std::string& group, const std::string& groupFile, int64_t recordOffset,
                      ArticleText* out);

 private:
  NewsSession& session_;
  GroupFileStore& store_;
  ArticleReport& report_;
  size_t maxBodyBytes_;
};

// Whether `id` can be sent in HEAD and BODY: "<", printable ASCII without blanks or ">", ">",
// 250 bytes at most (RFC 3977).
bool SendableMessageID(std::string_view id);

// The sender's address from stored header text: the value of its From header
// (reader/HeaderField.h, its folded continuation lines joined), read as "Name <address>", "<address> Name",
// "address (Name)" or "(Name) address". Empty for a bare address, for no From line, and for
// one that yields more than 255 bytes or a control character.
std::string SenderAddressOf(std::string_view headerText);
