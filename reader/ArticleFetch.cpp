// How the fetch works: the record is read and marked before anything is sent, so an article
// counts as read even when the server cannot give it. GROUP, HEAD and BODY then go out together
// and their answers are read in order, so that opening an article costs one round trip to the
// server instead of three; every answer is read whole even when an earlier one failed, so the
// connection stays in step. A connection that has gone away while the reader sat idle gets no
// answer at all to GROUP: the session's own rules then make it again for GROUP, and HEAD and
// BODY follow together on the new connection.
//
// Blocks come from the connection's reader with the doubled dots of dot-stuffed lines undone;
// a read that fails or a connection that closes ends the fetch as a lost connection, never a
// loop. The article file is written by temporary file and rename.
#include "reader/ArticleFetch.h"

#include <sys/types.h>

#include <algorithm>
#include <string>
#include <utility>

#include "index/GroupFileStore.h"
#include "nntp/StatusLine.h"
#include "platform/storage/AtomicFile.h"
#include "reader/HeaderField.h"

namespace {

constexpr size_t kMaxMessageIDBytes = 250;
constexpr size_t kMaxSenderBytes = 255;
constexpr mode_t kArticleFileMode = 0644;
// A block that only has to be got past (the answers after a failed one) is kept no larger.
constexpr size_t kSkippedBlockBytes = 4096;

// The status code of the status line just read, or kNoStatusCode when none came.
int ReadAnswerStatus(NewsConnection::Exchange& exchange, ArticleReport& report) {
  ReadStatus status = ReadStatus::kComplete;
  int count = exchange.ReadStatusLine(&status);
  if (count <= 2 || status != ReadStatus::kComplete) return kNoStatusCode;
  int code = StatusCode(exchange.Connection().StatusLine());
  report.Answered(code);
  return code;
}

bool BlockFollows(int code) { return code >= 220 && code <= 222; }

// Whether a read of a block ended with the block whole (or cut to the bound, its rest skipped).
bool BlockRead(ReadStatus status) {
  return status == ReadStatus::kComplete || status == ReadStatus::kTooLarge;
}

}  // namespace

const char* ArticleFailureText(ArticleResult result) {
  switch (result) {
    case ArticleResult::kHeadFailed:
      return "Network Command Failed During Header Fetch...";
    case ArticleResult::kHeadGone:
      return "Sorry, Article No Longer Available...";
    case ArticleResult::kBodyFailed:
      return "Network Command Failed During Body Fetch...";
    case ArticleResult::kBodyGone:
      return "Sorry, Article Nolonger Available...";
    case ArticleResult::kHeadUnexpected:
    case ArticleResult::kBodyUnexpected:
      return "Article Server gave an unexpected response...";
    case ArticleResult::kBadMessageID:
      return "Article has no usable Message-ID...";
    case ArticleResult::kNotStored:
      return "Article could not be stored...";
    default:
      return nullptr;
  }
}

bool SendableMessageID(std::string_view id) {
  if (id.size() < 3 || id.size() > kMaxMessageIDBytes || id.front() != '<' || id.back() != '>') {
    return false;
  }
  for (size_t i = 1; i + 1 < id.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(id[i]);
    if (c <= ' ' || c >= 0x7f || c == '>') return false;
  }
  return true;
}

std::string SenderAddressOf(std::string_view headerText) {
  const HeaderField from = FindHeaderField(headerText, "From:");
  if (!from.Found()) return "";
  // The value's lines joined as one; the last without the blank that stands for its CR.
  std::string value = UnfoldHeaderValue(from.folded);
  if (from.foldedEnded && !value.empty() && value.back() == ' ') value.pop_back();

  std::string address;
  if (!value.empty()) {
    const char last = value.back();
    if (last == '>') {
      value.pop_back();
      size_t open = value.find('<');
      if (open != std::string::npos) address = value.substr(open + 1);
    } else if (size_t close = value.find('>'); close != std::string::npos) {
      address = value.substr(1, close - 1);
    }
    if (address.empty()) {
      size_t open = value.find('(');
      size_t closeParen = value.find(')');
      if (last == ')' && open != std::string::npos) {
        address = value.substr(0, open);
      } else if (value.front() == '(' && closeParen != std::string::npos) {
        address = value.substr(closeParen + 1);
      }
    }
  }
  if (address.size() > kMaxSenderBytes) return "";
  for (char c : address) {
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) return "";
  }
  return address;
}

ArticleFetch::ArticleFetch(NewsSession& session, GroupFileStore& store, ArticleReport& report,
                           size_t maxBodyBytes)
    : session_(session), store_(store), report_(report), maxBodyBytes_(maxBodyBytes) {}

ArticleResult ArticleFetch::Fetch(const std::string& group, const std::string& groupFile,
                                  int64_t recordOffset, ArticleText* out) {
  *out = ArticleText();
  if (!GroupFileStore::IsGroupFileName(groupFile) || !store_.Exists(groupFile)) {
    return ArticleResult::kNoGroupFile;
  }
  if (recordOffset < 0) return ArticleResult::kNoRecord;

  // The record's lines up to its read flag.
  GroupFileStore::RecordHead head;
  switch (store_.ReadRecordHead(groupFile, static_cast<uint64_t>(recordOffset), kRecordReadBytes,
                                &head)) {
    case GroupFileStore::RecordRead::kNoFile:
      return ArticleResult::kNoGroupFile;
    case GroupFileStore::RecordRead::kNoRecord:
      return ArticleResult::kNoRecord;
    case GroupFileStore::RecordRead::kRead:
      break;
  }
  out->subject = std::move(head.subject);
  out->author = std::move(head.author);
  out->messageID = std::move(head.messageID);
  report_.Record(out->subject, out->author);
  out->marked = store_.MarkReadAt(groupFile, head.flagOffset);

  if (!SendableMessageID(out->messageID)) return ArticleResult::kBadMessageID;

  NewsConnection& connection = session_.Connection();
  NewsConnection::Exchange exchange(connection);
  const std::string groupCommand = CommandLine("GROUP " + group);
  const std::string headCommand = CommandLine("HEAD " + out->messageID);
  const std::string bodyCommand = CommandLine("BODY " + out->messageID);
  auto shown = [](const std::string& line) { return line.substr(0, line.size() - 2); };

  report_.Fetching(false);
  exchange.SendAtOnce();
  bool sent = exchange.Send(groupCommand + headCommand + bodyCommand);
  int code = kNoStatusCode;
  if (sent) {
    report_.Sent(shown(groupCommand).c_str());
    report_.Sent(shown(headCommand).c_str());
    report_.Sent(shown(bodyCommand).c_str());
    code = ReadAnswerStatus(exchange, report_);
  }
  if (code == kNoStatusCode) {
    // Nothing at all came back: the server let the connection go while the reader was idle.
    // Whatever it might still send belongs to the old one.
    connection.Close();
    if (!session_.Command(shown(groupCommand).c_str())) return ArticleResult::kGroupRefused;
    code = session_.LastStatus();
    exchange.SendAtOnce();
    if (!exchange.Send(headCommand + bodyCommand)) {
      report_.ConnectionLost();
      connection.Close();
      return code == 211 ? ArticleResult::kHeadFailed : ArticleResult::kGroupRefused;
    }
    report_.Sent(shown(headCommand).c_str());
    report_.Sent(shown(bodyCommand).c_str());
  }

  // Reads the answer to HEAD or BODY into `block` when its status is `wanted`; the answer is
  // only got past when `keep` is false. False when the connection broke (it is then closed).
  std::string skipped;
  auto readAnswer = [&](int wanted, bool keep, std::string* block, size_t bound, int* status) {
    *status = ReadAnswerStatus(exchange, report_);
    if (*status == kNoStatusCode) return false;
    if (!BlockFollows(*status)) return true;
    const bool wantedBlock = keep && *status == wanted;
    ReadStatus read =
        exchange.ReadBlock(wantedBlock ? block : &skipped, wantedBlock ? bound : kSkippedBlockBytes,
                           BlockForm::kUnstuffed);
    if (read == ReadStatus::kTooLarge && wantedBlock) out->cut = true;
    if (read == ReadStatus::kNoEnd && wantedBlock && wanted == 222) {
      // A body longer than all the reader will skip: the lines kept are the article shown, and
      // the rest of it goes with the connection, which is out of step (the session makes a new
      // one for the next command).
      out->cut = true;
      connection.Close();
      return true;
    }
    return BlockRead(read);
  };
  auto lost = [&](ArticleResult result) {
    report_.ConnectionLost();
    connection.Close();
    return result;
  };

  const bool groupOk = code == 211;
  std::string header;
  int headStatus = 0;
  if (!readAnswer(221, groupOk, &header, kMaxHeaderBytes, &headStatus)) {
    return lost(groupOk ? ArticleResult::kHeadFailed : ArticleResult::kGroupRefused);
  }
  const bool headOk = groupOk && headStatus == 221;
  if (headOk) report_.Fetching(true);
  std::string body;
  int bodyStatus = 0;
  if (!readAnswer(222, headOk, &body, maxBodyBytes_, &bodyStatus)) {
    if (!groupOk) return lost(ArticleResult::kGroupRefused);
    if (!headOk)
      return lost(headStatus == 430 ? ArticleResult::kHeadGone : ArticleResult::kHeadUnexpected);
    lost(ArticleResult::kBodyFailed);
    bodyStatus = kNoStatusCode;
  }
  if (!groupOk) return ArticleResult::kGroupRefused;
  if (!headOk) return headStatus == 430 ? ArticleResult::kHeadGone : ArticleResult::kHeadUnexpected;

  // The headers are stored whatever became of the body.
  StoreHeaderLines(&header);
  const bool bodyOk = bodyStatus == 222;
  AtomicFileWriter file;
  std::string err;
  bool stored = file.Open(store_.PathOf(kCurrentArticleName), kArticleFileMode, &err) &&
                file.Write(header) && file.Write(kStoredHeaderEnd);
  if (bodyOk) {
    StoreBodyLines(&body);
    stored = stored && file.Write(body) && file.Write("  \n");
  }
  stored = stored && file.Commit(&err);

  ArticleResult result = ArticleResult::kShown;
  if (bodyStatus == kNoStatusCode) {
    result = ArticleResult::kBodyFailed;
  } else if (bodyStatus == 430) {
    result = ArticleResult::kBodyGone;
  } else if (!bodyOk) {
    result = ArticleResult::kBodyUnexpected;
  } else if (!stored) {
    report_.NotStored(err);
    result = ArticleResult::kNotStored;
  }
  if (result != ArticleResult::kShown) return result;

  out->senderAddress = SenderAddressOf(header);
  out->headerText = std::move(header);
  out->bodyText.reserve(body.size() + 5);
  out->bodyText.append(" \n");
  out->bodyText.append(body);
  out->bodyText.append("  \n");
  return ArticleResult::kShown;
}
