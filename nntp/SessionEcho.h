// Where a session's lines go: the commands it sends, the replies it reads and what it says of
// the connection, each with its kind (kStatusCommand, kStatusReply, kStatusInfo). The status panel
// is one; a session without a window has none.
#pragma once

#include <string>

class SessionEcho {
 public:
  virtual ~SessionEcho() = default;
  virtual void Echo(int kind, const std::string& text) = 0;
  // Shows the progress bar of a header fetch at `step` (ProgressLine) on the newest line.
  virtual void Progress(int /*step*/) {}
};
