// What a control widget needs of the window that holds it: a way to hand the user's input to the
// program's window. Input made while a picture is being applied is the picture's own echo and is
// dropped there.
#pragma once

#include "platform/display/Input.h"

namespace display {

class QtControlHost {
 public:
  virtual ~QtControlHost() = default;
  // Posts the event to the program's window, unless a picture is being applied.
  virtual void Send(InputEvent event) = 0;
  // True while a picture is being put into the widgets.
  virtual bool Applying() const = 0;
};

}  // namespace display
