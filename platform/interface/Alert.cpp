/*
 * Turns an alert into a request shared with the display, then either blocks for the answer or has
 * it sent on as a message. Both forms of Go delete the alert, so it must come from new and must
 * not be touched afterwards. When no display is set, the Escape button is the answer.
 */
#include "platform/interface/Alert.h"

#include "platform/display/Backend.h"

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width, alert_type type)
    : title_(title ? title : ""),
      type_(type),
      textView_(std::make_unique<BTextView>(BRect(0, 0, 300, 100), "_tv_", BRect(0, 0, 300, 100))) {
  // Missing labels are skipped, so with a null second label the third button gets index 1.
  for (const char* label : {button0, button1, button2}) {
    if (label != nullptr) buttons_.emplace_back(label);
  }
  textView_->SetStylable(true);
  textView_->SetText(text ? text : "");
  textView_->MakeEditable(false);
}

BAlert::~BAlert() = default;

// Other keys and indexes outside the buttons are ignored.
void BAlert::SetShortcut(int32_t index, char key) {
  if (key == B_ESCAPE && index >= 0 && index < CountButtons()) escapeButton_ = index;
}

// The request holds its own copies, as it can outlive the alert.
std::shared_ptr<display::AlertRequest> BAlert::MakeRequest() const {
  auto request = std::make_shared<display::AlertRequest>();
  request->title = title_;
  request->text = textView_->Text();
  for (const text_run& run : textView_->Runs()) {
    request->runs.push_back(display::TextRun{run.offset, display::ToFontSpec(run.font), run.color});
  }
  request->buttons = buttons_;
  request->escapeButton = escapeButton_;
  switch (type_) {
    case B_EMPTY_ALERT: request->kind = display::AlertKind::kEmpty; break;
    case B_IDEA_ALERT: request->kind = display::AlertKind::kIdea; break;
    case B_WARNING_ALERT: request->kind = display::AlertKind::kWarning; break;
    case B_STOP_ALERT: request->kind = display::AlertKind::kStop; break;
    case B_INFO_ALERT:
    default: request->kind = display::AlertKind::kInfo; break;
  }
  return request;
}

int32_t BAlert::Go() {
  std::shared_ptr<display::AlertRequest> request = MakeRequest();
  int32_t answer = escapeButton_;
  if (display::Backend* backend = display::CurrentBackend()) {
    backend->ShowAlert(request);
    answer = request->WaitForAnswer();
  }
  // An answer that names no button counts as Escape.
  if (answer < 0 || answer >= CountButtons()) answer = escapeButton_;
  // From here on only locals may be used.
  delete this;
  return answer;
}

status_t BAlert::Go(BInvoker* invoker) {
  std::shared_ptr<display::AlertRequest> request = MakeRequest();
  // The answer is addressed when the alert is shown, so that a target gone meanwhile is never
  // touched.
  std::unique_ptr<BInvoker> owned(invoker);
  BMessenger target;
  std::shared_ptr<BMessage> message;
  // Without message or target the callback keeps a null message and sends nothing.
  if (owned != nullptr && owned->Message() != nullptr && owned->Target() != nullptr) {
    target = BMessenger(owned->Target());
    message = std::make_shared<BMessage>(*owned->Message());
  }
  const int32_t buttons = CountButtons();
  const int32_t escape = escapeButton_;
  // Captures values instead of this, because the alert is already deleted when the answer comes.
  request->onAnswer = [target, message, buttons, escape](int32_t answer) {
    if (!message) return;
    if (answer < 0 || answer >= buttons) answer = escape;
    BMessage reply(*message);
    reply.AddInt32("which", answer);
    target.SendMessage(&reply);
  };
  delete this;
  if (display::Backend* backend = display::CurrentBackend()) {
    backend->ShowAlert(request);
  } else {
    request->Answer(escape);
  }
  return B_OK;
}
