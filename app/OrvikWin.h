// The main window and the session: settings, the state of the connection and of the group shown,
// the lockout flags that keep network jobs apart, the widgets and the status panel. Its methods
// are defined in the folder of the subsystem they belong to (nntp/Transport.cpp for the
// connection, config/ConfigFile.cpp for the settings file, and so on).
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "app/Globals.h"
#include "config/SettingsFile.h"
#include "nntp/LineReader.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"

class BButton;
class BCheckBox;
class BListView;
class BMenu;
class BMenuBar;
class BScrollBar;
class BStringView;
class LocalClock;
class Nstat;
class OverviewAnswer;
struct Miniheader;

class OrvikWin : public BWindow {
 public:
  OrvikWin();
  ~OrvikWin() override;

  void MessageReceived(BMessage* message) override;
  void Quit() override;
  bool QuitRequested() override;

  // Settings file (config/ConfigFile.cpp).
  void ConfigRead();
  // Writes the settings; false when the data directory could not be made. Retries the
  // connection when there is none.
  bool ConfigWrite();

  // Connection and command transport (nntp/Transport.cpp).
  bool GetaSocket();
  int NLineReturn();
  bool NCommand(const char* command);
  bool ReIntConnect();
  void NQuit();
  void AquireServer();
  // Everything the server sends is read through this one reader (multi-line answers too), and
  // one exchange on the connection (a command and all of its answer) holds ConnectionLock, so
  // that windows using the connection from their own threads never interleave with a worker.
  // Lock order: a window's lock may be held when ConnectionLock is taken, never the other way
  // round (the status panel excepted, which locks only itself).
  LineReader ConnectionReader;
  std::recursive_mutex ConnectionLock;
  // How long opening a connection may take before the server counts as unreachable.
  std::atomic<int> ConnectTimeLimitMs{30000};
  // Reconnections under way in the exchange that holds ConnectionLock: a command that gets no
  // answer while the connection is being re-made gives up instead of starting another one.
  int ReconnectDepth = 0;

  // The text shown for a status code (nntp/ResponseCodes.cpp).
  const char* NTTP_resp(int code);
  // AUTHINFO exchange (nntp/Authentication.cpp).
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
  // -- declarations of the group list Parts go here --
  // Loads "NewsGroups" when it is valid, else fetches it with LIST; true when a valid group list
  // file exists at the end (groups/GroupListFetch.cpp).
  bool GetGroups();
  // Asks for the groups created since the stamp of "NewsGroups", writes them to "LatestGroups"
  // and merges them into "NewsGroups"; true when new groups were merged.
  bool GetNewGroups();
  // Empties the subscribed list and the thread list and fills the subscribed list again from the
  // Subscribed file (groups/SubscribedList.cpp). Call with the window locked.
  void RBGroupWin();

  // Group index: records, header fetch, rebuild, lookups (index/).
  // -- declarations of the group index Parts go here --
  // The 13-character stamp YYMMDD HHMMSS of local time now, or three days back, in DateStamp;
  // overwritten by the next call (index/RecordConversions.cpp).
  char* GetTimeDate(bool back);
  // Fills `out` from the HEAD answer for `article`, and `email` (128 bytes) with the author's
  // address; false when filled, true when the article could not be had.
  bool Header2mini(Miniheader* out, long article, char* email);
  // Reads one XOVER answer into `response` and parses its first overview line into `out`:
  // 0 parsed, 1 the answer was not 224 (or too large), 2 no overview lines, 3 the connection
  // broke in the middle of the answer (nothing more can be read from it).
  int INNHeader2mini(Miniheader* out, char* email, OverviewAnswer* response);
  // Parses the overview line of `article` from `response`; false when found, true when absent.
  bool INNHeader2miniPart2(Miniheader* out, char* email, const OverviewAnswer& response,
                           unsigned long article);
  // Brings the current group's file (CurrentGroupFile) up to date with the server
  // (index/HeaderFetch.cpp). The result means nothing.
  bool GetGroup(const char* group);
  // The number of the article `messageID` in the current group's overview between `low` and
  // `high`, searched from the newest; 0 when it is not there.
  unsigned long FindArticleNumber(const std::string& messageID, unsigned long low,
                                  unsigned long high);
  // Closes a connection whose answer broke off in the middle, so that the next command makes a
  // new one instead of reading the rest of an old answer (index/RecordConversions.cpp).
  void DropConnection();
  char DateStamp[20] = "";
  // Where dates come from; null means the system's local time. Tests set a fixed clock.
  const LocalClock* TimeSource = nullptr;

  // Thread view (threads/).
  // -- declarations of the thread view Parts go here --
  // Empties the thread list and fills it with the threads of the group selected in the
  // subscribed list, which becomes the current group (threads/ThreadView.cpp).
  void ThreadViewWin();
  // Replaces the thread list's rows by the articles of the thread of the selected row, and fills
  // PosIndex and PosEnd (threads/ThreadView.cpp).
  void MakeThread();
  // Removes every row of the thread list and deletes it (threads/ThreadView.cpp).
  void EmptyThreadList();
  // Lookups in a group file's record area, which ends in "\n" and a NUL; `size` excludes them
  // (index/ArticleLookups.cpp). The counting ones blank the lines they count.
  int IDCount(const char* key, char* area, int64_t size);
  int UIDCount(const char* key, char* first, int64_t size);
  bool IDHaveFirst(const char* key, char* area, char* current, int64_t size);
  bool UIDHaveFirst(const char* key, char* first, char* current, int64_t size);
  // Sets ThreadRootID and SelectedMessageID from the record SelectedRow and empties the thread
  // list; true (and both empty) when there is no such record or nothing is selected.
  bool IndexToID(char* area, int64_t size);
  char ThreadRootID[256] = "";
  char SelectedMessageID[256] = "";

  // Kill and filter files (kill/).
  // -- declarations of the kill file Parts go here --
  // Drops the expired records of the Killfile and says so on the status panel
  // (kill/PurgeKillFiles.cpp).
  void PurgeKillFiles();

  // Settings (the server's name is the process-wide NewsServer; Settings.NewsServer is unused).
  // Dialogs change them from their own threads while workers read them: change them only under
  // SettingsMutex, and read them on other threads through CurrentSettings().
  SettingsRecord Settings;
  mutable std::mutex SettingsMutex;
  SettingsRecord CurrentSettings() const {
    std::lock_guard<std::mutex> lock(SettingsMutex);
    return Settings;
  }

  // Session state shared with the workers.
  char CurrentGroup[256] = "";
  char CurrentGroupFile[40] = "";
  std::atomic<bool> GroupViewEnabled{true};
  std::atomic<bool> Lockout{false};
  std::atomic<bool> Fetch500Once{false};
  std::atomic<bool> Connecting{false};
  std::atomic<int> SelectedRow{-1};
  std::atomic<int> ViewMode{0};
  std::atomic<thread_id> WorkerThread{-1};
  std::atomic<bool> UnreadOnly{true};
  std::atomic<bool> EchoCommands{true};
  std::atomic<bool> UseXover{false};
  std::atomic<bool> ArticleListShown{false};
  char ResponseLine[516] = "";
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
  static std::string DataDirectory();
  static std::string DataPath(const char* name);
};
