// A news session for tests of plain code: like the main window's, it makes a new connection to
// the scripted server when the old one is gone (reading its greeting) and sends the command on
// it; nothing is shown.
#pragma once

#include "nntp/NewsConnection.h"

class ReconnectingSession : public NewsSession {
 public:
  ReconnectingSession(NewsConnection& connection, int port)
      : connection_(connection), port_(port) {}
  NewsConnection& Connection() override { return connection_; }
  bool Command(const char* text) override;
  int LastStatus() const override { return last_; }
  void Answered(const char*, int status) override { last_ = status; }
  int reconnections = 0;

 private:
  NewsConnection& connection_;
  int port_;
  int last_ = 0;
};
