// The main window and the session: settings, the state of the connection and of the group shown,
// the lockout flags that keep network jobs apart, the widgets and the status panel. Its methods
// are defined in the folder of the subsystem they belong to, or are delegations in app/ to the
// session's code (app/ServerDelegation.cpp for the connection and the settings file, and so on).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/StatusLines.h"
#include "config/SettingsFile.h"
#include "nntp/NewsConnection.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"
#include "platform/storage/FindDirectory.h"
#include "session/MainView.h"
#include "session/ReaderSession.h"
#include "threads/ThreadListView.h"

class BButton;
class BCheckBox;
class BListView;
class BMenu;
class BMenuBar;
class BScrollBar;
class BStringView;
class LocalClock;
class Nstat;
class QuitQuestion;
class OverviewAnswer;
struct NetworkJob;
enum class FetchResult;
enum class OverviewResult;
struct Miniheader;

class OrvikWin : public BWindow, public MainView, public JobHost {
  // First of the members: the connection's names below refer into it.
  ReaderSession session_{OrvikDataDirectory()};

 public:
  OrvikWin();
  ~OrvikWin() override;

  void MessageReceived(BMessage* message) override;
  void Quit() override;
  bool QuitRequested() override;

  // Settings file (config/ConfigFile.h, by way of app/ServerDelegation.cpp).
  void ConfigRead();
  // Writes the settings; false when the data directory could not be made or the file not
  // written (the status panel says why). Retries the connection when there is none.
  bool ConfigWrite();
  // Tries to connect, saying so on the status panel; on success starts the start-up job.
  void RecheckNetwork();
  // Says on the status panel that the settings file was not written, and `why`.
  void ReportSettingsNotWritten(const std::string& why);

  // Connection and command transport: the session's ServerSession (nntp/ServerSession.h), by
  // their names of old (app/ServerDelegation.cpp).
  bool GetaSocket();
  int NLineReturn();
  bool NCommand(const char* command);
  bool ReIntConnect();
  void NQuit();
  void AquireServer();
  // The one connection to the server (nntp/NewsConnection.h). Windows that talk to the server
  // from their own threads hold a NewsConnection::Exchange on it for each command and its
  // answer, so that they never interleave with a worker.
  NewsConnection& News = session_.server.Connection();
  // The last line read from the server, the status line of the last answer.
  char (&ResponseLine)[LineReader::kLineBufferSize] = News.StatusLine();
  // The session of this window: settings, data directory, group files, jobs, status panel.
  ReaderSession& Session() { return session_; }

  // What the session's windows and jobs ask of this one (session/MainView.h;
  // app/ServerDelegation.cpp).
  void RestartStartupJob() override;

  // The text shown for a status code, and the AUTHINFO exchange.
  const char* NTTP_resp(int code);
  bool Authentication();

  // Main window layout (app/MainWindowLayout.cpp, app/MainMenus.cpp).
  void BuildWidgets();
  BMenu* BuildFileMenu();
  BMenu* BuildGroupsMenu();
  BMenu* BuildFileConfig();
  BMenu* BuildKillMenu();
  BMenu* BuildToolsMenu();
  BMenu* BuildHelpMenu();

  // The Help box (app/AboutBoxes.cpp).
  void Help();

  // Group lists and subscriptions (groups/).
  // Loads "NewsGroups" when it is valid, else fetches it with LIST; true when a valid group list
  // file exists at the end (groups/GroupListFetch.h).
  bool GetGroups();
  // Asks for the groups created since the stamp of "NewsGroups", writes them to "LatestGroups"
  // and merges them into "NewsGroups"; true when new groups were merged.
  bool GetNewGroups();
  // Empties the subscribed list and the thread list and fills the subscribed list again from the
  // Subscribed file (app/WindowLinks.cpp over groups/SubscribedList.h). Call with the window
  // locked.
  void RBGroupWin();

  // Group index: records, header fetch, rebuild, lookups (index/).
  // The 13-character stamp YYMMDD HHMMSS of local time now, or three days back, in DateStamp;
  // overwritten by the next call (app/ThreadListLinks.cpp over index/RecordConversions.h).
  char* GetTimeDate(bool back);
  // Fills `out` from the HEAD answer for `article`, and `email` (128 bytes) with the author's
  // address; false when filled, true when the article could not be had.
  bool Header2mini(Miniheader* out, long article, char* email);
  // Reads one XOVER answer into `response` and parses its first overview line into `out`.
  OverviewResult INNHeader2mini(Miniheader* out, char* email, OverviewAnswer* response);
  // Parses the overview line of `article` from `response`; false when found, true when absent.
  bool INNHeader2miniPart2(Miniheader* out, char* email, const OverviewAnswer& response,
                           unsigned long article);
  // Brings the current group's file (CurrentGroupFile) up to date with the server
  // (app/MainWindowFetch.cpp over index/HeaderFetch.h); true when every new article was
  // dealt with.
  bool GetGroup(const char* group);
  // The same for the group file `fileName`, given as a value.
  FetchResult FetchGroup(const std::string& group, const std::string& fileName);
  // The group file a fetch is appending to now, whose threads so far the thread list may show
  // (empty between fetches).
  std::string FetchingFileName() const;
  mutable std::mutex FetchingLock;
  std::string FetchingFile;
  // Shows the threads of the fetch `message` tells of, while it goes on and its group is the one
  // shown, and keeps how long that took (the fetch asks no more often than a few times that).
  void ShowFetchedThreads(const BMessage* message);
  std::atomic<long long> FetchedThreadsMicros{0};
  // The number of the article `messageID` in the current group's overview between `low` and
  // `high`, searched from the newest; 0 when it is not there.
  unsigned long FindArticleNumber(const std::string& messageID, unsigned long low,
                                  unsigned long high);
  // Rebuilds the current group's file in one of three ways (0 from the last read record, 1 with
  // the last 500 articles, 2 the whole group) after asking, then fetches its headers as a job;
  // refused while a network job runs, and kinds 1 and 2 while disconnected
  // (app/ThreadListLinks.cpp over index/RebuildJobs.h).
  void FixGroup(int kind);
  // Drops from every subscribed group's file the records of articles the server no longer
  // holds; run by the start-up job.
  void PurgeNewsFiles();
  // Closes a connection whose answer broke off in the middle, so that the next command makes a
  // new one instead of reading the rest of an old answer.
  void DropConnection() { News.Close(); }
  char DateStamp[20] = "";

  // Thread view (app/ThreadListLinks.cpp over threads/ThreadListView.h).
  // Empties the thread list and fills it with the threads of the group selected in the
  // subscribed list, which becomes the current group.
  void ThreadViewWin();
  // Replaces the thread list's rows by the articles of the thread of the selected row, and fills
  // PosIndex and PosEnd.
  void MakeThread();
  // Removes every row of the thread list and deletes it.
  void EmptyThreadList();
  // The same, and gives the memory of a big list back to the system, so that the list built
  // next does not take fresh memory beside it: before each list built while a fetch goes on and
  // after it, where the largest lists are built one after another.
  void ReleaseThreadList();
  // Sets ThreadRootID and SelectedMessageID from the record SelectedRow and empties the thread
  // list; true (and both empty) when there is no such record or nothing is selected.
  bool IndexToID(char* area, int64_t size);
  char ThreadRootID[ThreadListView::kIDBytes] = "";
  char SelectedMessageID[ThreadListView::kIDBytes] = "";
  // The thread list over this window's widgets and flags and the session.
  ThreadListView ThreadListOf();
  // The main view's side of the thread list, the rebuild and the purge (session/MainView.h).
  void SetSelectedRow(int row) override;
  void RedrawThreadList() override;
  void FetchRebuiltGroup(const std::string& group, const std::string& fileName,
                         bool last500) override;
  void QuietenLists(bool quiet, bool redrawThreads) override;

  // Archives (archive/): the sent (which 1) and kept (2) archives and their index files
  // (app/WindowLinks.cpp over archive/MainWindowArchive.h).
  // Lists the article `fileName`, already moved into the archive, in its index (rebuilding the
  // index when there is none). Safe from any thread; touches no widget.
  void SKAdd(int which, const char* subject, const char* author, const char* fileName);
  // Replaces the archive's index by one made from its article files.
  void SKReIndex(int which);
  // Asks whether to rebuild the archive's index, then rebuilds it. Window thread.
  void SKRemRebuild(int which);
  // Fills the thread list with the index of the archive ViewMode names. Window locked.
  void SKViewWin();

  // Binaries (binaries/).
  // DecodeBinaryFile over the session (binaries/BinaryDecode.h).
  bool BinaryDecode(const char* path, std::string* failure = nullptr);
  // Joins the bodies of the kept parts kept/k0 (or k1), k1, k2 ... into kept/knitted
  // (KnitKeptArchive, binaries/Knit.h).
  void Knit();

  // Composition and posting (compose/).
  // Offers to post again a NewArticle left unsent, with a fresh Message-ID; true when the
  // server took it, and it is then in the sent archive and its index
  // (ResendUnsentArticle, compose/RecoverResend.h). Start-up worker.
  bool RecoverResend();

  // Kill and filter files (kill/).
  // Drops the expired records of the Killfile and says so on the status panel
  // (PurgeExpiredKills, kill/PurgeKillFiles.h).
  void PurgeKillFiles();

  // What the secondary windows ask of the main window's views (MainView, app/WindowLinks.cpp).
  int ShownArchive() const override;
  int SelectedThreadRow() const override;
  void SelectThreadBySubject(const std::string& pattern, bool afterSelected) override;
  bool ChangeSubscribedGroups(const std::function<bool()>& change) override;
  // A job of another window, started as this window's own (app/GroupLinks.cpp).
  bool StartSessionJob(const NetworkJob& job) override;

  // Reading with the keyboard (app/ReadingLinks.cpp): the reader's place in the lists, and the
  // keys of the thread list (Return or Space on a thread opens its first unread article in the
  // reader, Backspace goes from an article list back to the threads).
  bool ListsUnreadOnly() const override;
  void ShowReadingPosition(int32_t offset, uint32_t record, uint32_t threadRecord) override;
  bool ShowGroupForReading(const std::string& group, bool update) override;
  bool KeyBeforeFocus(const char* bytes, int32_t numBytes) override;
  // Lists the articles of the selected thread row and opens the first unread one in the reader
  // (the first when none is unread).
  void OpenFirstUnreadOfThread();

  // The Group menu's marking commands (app/MarkingLinks.cpp over index/MarkCommands.h), each
  // followed by the thread list drawn again. Window thread.
  void MarkSelectedThreadRead();
  void MarkCurrentGroupRead();
  void MarkSelectedArticleUnread();
  // Shows each subscribed group's unread count as the group file store knows it now, drawing
  // again the rows whose count changed. Window locked.
  void ShowUnreadCounts();
  // Has the store tell this window when a count changes (kMucn, one message at a time).
  void WatchUnreadCounts();
  // The group file of each row of the subscribed list.
  std::vector<std::string> SubscribedFiles;
  // Set while a kMucn is on its way; shared with the store's listener, which may outlive it.
  std::shared_ptr<std::atomic<bool>> UnreadCountsPosted =
      std::make_shared<std::atomic<bool>>(false);

  // The group shown and the state shared with the workers live in the session (Session()).
  std::string CurrentGroupName() const { return session_.current.Name(); }
  std::string CurrentGroupFileName() const { return session_.current.FileName(); }
  void SetCurrentGroup(const std::string& group, const std::string& fileName) {
    session_.current.Set(group, fileName);
  }
  std::atomic<bool> GroupViewEnabled{true};
  std::atomic<bool> Fetch500Once{false};
  std::atomic<int> SelectedRow{-1};
  std::atomic<int> ViewMode{0};
  // What closing while a job runs asks and does (app/QuitQuestion.h).
  std::unique_ptr<QuitQuestion> QuitAsker;
  // Starts `job` through the session's job runner (JobRunner::Start), handing it the current
  // group and `kind` (the rebuild's kind; 0 for the others); false when it was refused or no
  // thread could be started. Call with the window locked.
  bool StartJob(const NetworkJob& job, int kind = 0);
  std::atomic<bool> UnreadOnly{true};
  std::atomic<bool>& EchoCommands = session_.server.EchoCommands;
  std::atomic<bool>& UseXover = session_.server.UseXover;
  std::atomic<bool> ArticleListShown{false};
  Nstat* StatusPanel = nullptr;

  // The thread list's font: the fixed-width font at size 10.
  BFont ThreadFont;

  // Widgets (owned by the window).
  BMenuBar* MenuBar = nullptr;
  BListView* SubscribedList = nullptr;
  BListView* ThreadList = nullptr;
  BScrollBar* ThreadScrollBar = nullptr;
  BButton* KeptButton = nullptr;
  BButton* SentButton = nullptr;
  BButton* MessagesButton = nullptr;
  BButton* UpdateGroupButton = nullptr;
  BButton* UpdateAllButton = nullptr;
  BButton* NewArticleButton = nullptr;
  BCheckBox* UnreadCheck = nullptr;
  BStringView* SubjectLabel = nullptr;
  BStringView* CountLabel = nullptr;
  BStringView* AuthorLabel = nullptr;

  // The data directory and the path of a file in it.
  static std::string DataDirectory() { return OrvikDataDirectory(); }
  static std::string DataPath(const char* name) { return DataDirectory() + "/" + name; }
  bool ReadDataFileOf(const char* name, size_t maxBytes, std::string* out) {
    return ReadSessionFile(session_, name, maxBytes, out);
  }
  void DataFileLeftAlone(const std::string& name) {
    session_.status.Echo(kStatusInfo, NotPlainFileText(name));
  }

 private:
  // What the job runner needs of the window (app/JobLinks.cpp).
  void LockWindow() override;
  void UnlockWindow() override;
  unsigned EnabledJobControls(unsigned controls) override;
  void SetJobControlsEnabled(unsigned controls, bool enabled) override;
  void RedrawThreadsAfterJob() override;
  void RunJobBody(const NetworkJob& job, const JobStart& start) override;
  void SayJobStatus(const char* text) override;
  void RequestApplicationQuit() override;
};
