// The application object: it builds the main window when it starts and answers "About Orvik".
#pragma once

#include "platform/app/Application.h"

constexpr char kOrvikSignature[] = "application/x-vnd.Be.Orvik";

class OrvikApp : public BApplication {
 public:
  OrvikApp();

  void ReadyToRun() override;
  void AboutRequested() override;
};
