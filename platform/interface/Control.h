// A control: a view with a label, a value and an enabled state that sends its message when used.
#pragma once

#include <string>

#include "platform/app/Invoker.h"
#include "platform/interface/View.h"

constexpr int32_t B_CONTROL_OFF = 0;
constexpr int32_t B_CONTROL_ON = 1;

class BControl : public BView, public BInvoker {
 public:
  BControl(BRect frame, const char* name, const char* label, BMessage* message,
           uint32_t resizingMode, uint32_t flags);

  virtual void SetLabel(const char* label);
  const char* Label() const { return label_.c_str(); }
  virtual void SetValue(int32_t value);
  int32_t Value() const { return value_; }
  virtual void SetEnabled(bool enabled);
  bool IsEnabled() const { return enabled_; }

  status_t Invoke(BMessage* message = nullptr) override;

 protected:
  BHandler* DefaultTarget() const override;
  void AddInvokeFields(BMessage* message) const override;
  void FillState(display::ControlState& state) const override;

 private:
  std::string label_;
  int32_t value_ = 0;
  bool enabled_ = true;
};
