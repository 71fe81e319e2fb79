// The please-wait window shown while a binary is encoded and posted.
#pragma once

#include "platform/interface/Window.h"

class ModalWait : public BWindow {
 public:
  ModalWait();
};
