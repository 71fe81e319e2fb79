// The manual decode window: asks for a file with an open-file panel, decodes it on the thread
// "Decoder" and says how it went.
#pragma once

#include <memory>
#include <string>

#include "platform/app/AppDefs.h"
#include "platform/interface/Window.h"

class BButton;
class BFilePanel;
class BStringView;
class OrvikWin;
struct ReaderSession;

constexpr uint32_t kMofm = FourCharCode("Mofm");  // show the open-file panel
constexpr uint32_t kMdcd = FourCharCode("Mdcd");  // the decoder has finished

class ManualFileDecode : public BWindow {
 public:
  explicit ManualFileDecode(OrvikWin* window);
  ~ManualFileDecode() override;

  void MessageReceived(BMessage* message) override;

 private:
  void StartDecoder(const std::string& path);

  ReaderSession& session_;
  std::unique_ptr<BFilePanel> panel_;
  bool fileChosen_ = false;
  BStringView* status_;
  BButton* done_;
};

// The body of the thread "Decoder": decodes the job's file and posts the outcome to the window
// as kMdcd, "decoded" (bool) and "problem" (string). It never touches the window itself, which
// may have been closed meanwhile.
int32_t newthreadN1(void* job);
