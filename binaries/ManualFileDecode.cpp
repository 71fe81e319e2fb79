#include "binaries/ManualFileDecode.h"

#include "app/Globals.h"
#include "platform/app/Messenger.h"
#include "platform/interface/Button.h"
#include "platform/interface/FilePanel.h"
#include "platform/interface/Font.h"
#include "platform/interface/StringView.h"
#include "platform/kernel/OS.h"
#include "binaries/BinaryDecode.h"
#include "session/ReaderSession.h"

namespace {

// What the thread "Decoder" is handed: its own copies and the session, nothing of the window.
struct DecodeJob {
  ReaderSession* session;
  BMessenger reply;
  std::string path;
};

constexpr int32_t kDecoderPriority = 75;

}  // namespace

ManualFileDecode::ManualFileDecode(OrvikWin* window)
    : BWindow(BRect(XOrigin, YOrigin, XOrigin + 300, YOrigin + 50), "Orvik-wait", B_MODAL_WINDOW,
              B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
      session_(SessionOf(window)) {
  BView* view = new BView(Bounds(), "mwview", B_FOLLOW_ALL, B_WILL_DRAW);
  view->SetViewColor(200, 200, 200);
  AddChild(view);
  BStringView* heading =
      new BStringView(BRect(10, 4, 200, 20), "Manualdec View", "UUDecode.");
  BFont font(FontFamily::kFixed, 13);
  heading->SetFont(&font);
  heading->SetHighColor(220, 0, 0);
  view->AddChild(heading);
  status_ = new BStringView(BRect(10, 26, 215, 44), "Manualdec View1", "File?");
  status_->SetHighColor(0, 0, 190);
  view->AddChild(status_);
  done_ = new BButton(BRect(220, 15, 290, 40), "QButton", "Done.",
                      new BMessage(B_QUIT_REQUESTED));
  view->AddChild(done_);
  PostMessage(kMofm);
}

ManualFileDecode::~ManualFileDecode() = default;

void ManualFileDecode::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kMofm: {
      Hide();
      BMessenger self(this);
      panel_ = std::make_unique<BFilePanel>(B_OPEN_PANEL, &self, nullptr, B_PANEL_FILE_NODE,
                                            false);
      panel_->SetTitle("Orvik: Manual UUDecode.");
      panel_->Show();
      break;
    }
    case B_CANCEL:
      // The panel closing after a file was chosen sends this too; it was let go then already.
      panel_.reset();
      if (IsHidden()) Show();
      if (!fileChosen_) status_->SetText("UUDecode canceled.");
      break;
    case B_REFS_RECEIVED: {
      if (fileChosen_) break;  // one file per window
      if (IsHidden()) Show();
      fileChosen_ = true;
      done_->SetEnabled(false);
      status_->SetText("UUDecode in progress.");
      entry_ref ref;
      std::string path;
      if (message->FindRef("refs", &ref) == B_OK) path = ref.path;
      panel_.reset();
      StartDecoder(path);
      break;
    }
    case kMdcd: {
      bool decoded = false;
      message->FindBool("decoded", &decoded);
      // A MIME article may have some files saved and others found damaged: both are said.
      std::string text =
          decoded ? "Decode & Saved to \\home\\orvik\\attached" : "Sorry, UUDecode Failed!";
      const char* problem = nullptr;
      if (message->FindString("problem", &problem) == B_OK && problem && *problem) {
        text += " ";
        text += problem;
      }
      status_->SetText(text.c_str());
      done_->SetEnabled(true);
      break;
    }
    default:
      BWindow::MessageReceived(message);
      break;
  }
}

void ManualFileDecode::StartDecoder(const std::string& path) {
  auto* job = new DecodeJob{&session_, BMessenger(this), path};
  thread_id thread = spawn_thread(newthreadN1, "Decoder", kDecoderPriority, job);
  if (thread < 0) {
    delete job;
    status_->SetText("Error:Can't spawn new thread");
    done_->SetEnabled(true);
    return;
  }
  resume_thread(thread);
}

int32_t newthreadN1(void* data) {
  std::unique_ptr<DecodeJob> job(static_cast<DecodeJob*>(data));
  std::string problem;
  bool decoded = DecodeBinaryFile(*job->session, job->path.c_str(), &problem);
  BMessage outcome(kMdcd);
  outcome.AddBool("decoded", decoded);
  outcome.AddString("problem", problem.c_str());
  job->reply.SendMessage(&outcome);
  return 0;
}
