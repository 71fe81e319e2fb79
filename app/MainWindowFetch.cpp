// The main window's side of the header fetch: the session's echo and the new-group alert as the
// fetch's report, and the settings and session state it is started with.
#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "app/CommandCodes.h"
#include "app/OrvikWin.h"
#include "index/GroupFileStore.h"
#include "index/HeaderFetch.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"

namespace {

// While a long fetch goes on, the thread list shows the threads fetched so far, at once and then
// at most this often.
constexpr std::chrono::milliseconds kFetchedRowsInterval{250};

class StatusPanelReport : public FetchReport {
 public:
  StatusPanelReport(OrvikWin* window, std::string fileName)
      : window_(window), server_(window->Session().server), fileName_(std::move(fileName)) {}
  void Info(const char* text) override { server_.Inform(text); }
  void ConnectionLost() override { server_.ConnectionLost(); }
  void Progress(int step) override { server_.Progress(step); }
  bool AskForLast500() override {
    BAlert* question =
        new BAlert("Warning", "Get ALL articles or just the last 500?", "Get All.", "Get 500");
    return question->Go() == 1;
  }
  void SetEcho(bool on) override { server_.EchoCommands = on; }
  void RecordsAppended(bool muchToCome) override {
    // The last rows come with the list the end of the job builds.
    if (!muchToCome) return;
    const auto now = std::chrono::steady_clock::now();
    // A big group's list takes a while to build: it is built again only once the fetch has had
    // several times that to itself.
    const auto interval = std::max<std::chrono::microseconds>(
        kFetchedRowsInterval, std::chrono::microseconds(4 * window_->FetchedThreadsMicros.load()));
    if (shown_ && now - lastShown_ < interval) return;
    shown_ = true;
    lastShown_ = now;
    BMessage message(kMftr);
    message.AddString("file", fileName_);
    window_->PostMessage(&message);
  }

 private:
  OrvikWin* window_;
  ServerSession& server_;
  std::string fileName_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point lastShown_;
};

void SetFetchingFile(OrvikWin* window, std::string fileName) {
  std::lock_guard<std::mutex> lock(window->FetchingLock);
  window->FetchingFile = std::move(fileName);
}

}  // namespace

FetchResult OrvikWin::FetchGroup(const std::string& group, const std::string& fileName) {
  FetchOptions options;
  options.newGroupFetch = Session().settings.Get().NewGroupFetch;
  options.fetch500Once = Fetch500Once.exchange(false);
  options.useXover = Session().server.UseXover;
  options.now = GetTimeDate(false);
  StatusPanelReport report(this, fileName);
  SetFetchingFile(this, fileName);
  FetchedThreadsMicros = 0;
  FetchResult result =
      HeaderFetch(Session().Server(), Session().groupFiles, report).Run(group, fileName, options);
  // Notes of rows fetched that are still on their way are old news now: the list is built once
  // more when the job ends.
  SetFetchingFile(this, std::string());
  return result;
}

void OrvikWin::ShowFetchedThreads(const BMessage* message) {
  // A note that arrives after the fetch has ended is old news: the end of the job builds the
  // list.
  const char* file = nullptr;
  if (!GroupViewEnabled || ArticleListShown || message->FindString("file", &file) != B_OK ||
      FetchingFileName() != file || CurrentGroupFileName() != file) {
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  ReleaseThreadList();
  ThreadViewWin();
  FetchedThreadsMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
}

std::string OrvikWin::FetchingFileName() const {
  std::lock_guard<std::mutex> lock(FetchingLock);
  return FetchingFile;
}

bool OrvikWin::GetGroup(const char* group) {
  // The window's thread changes the current group when the user selects one: read it under the
  // window's lock (taken before the connection's, never after it).
  std::string fileName;
  if (Lock()) {
    fileName = CurrentGroupFileName();
    Unlock();
  }
  return FetchGroup(group, fileName) == FetchResult::kDone;
}

unsigned long OrvikWin::FindArticleNumber(const std::string& messageID, unsigned long low,
                                          unsigned long high) {
  StatusPanelReport report(this, std::string());
  return HeaderFetch(Session().Server(), Session().groupFiles, report)
      .FindArticleNumber(messageID, low, high);
}
