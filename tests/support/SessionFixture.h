// A main window made for calling its connection methods directly from a test: a temporary HOME,
// the headless display, the status panel recorded line by line, and short time limits. The
// window is never shown, so its start-up command never runs and nothing but the test talks to
// the server.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"

class OrvikWin;

class SessionFixture : public ::testing::Test {
 protected:
  // How long a line may take in these tests, instead of a minute.
  static constexpr std::chrono::milliseconds kLineLimit{500};

  void SetUp() override;
  void TearDown() override;

  // Points the session at `address` ("host:port").
  void UseServer(const std::string& address);
  // The authentication settings.
  void UseLogin(bool authNeeded, const std::string& user, const std::string& password);
  // Lets the login go without TLS to the server on 127.0.0.1:`port`, as if the user had said so
  // before (the data directory's PlainLogins).
  void AllowPlainLogin(int port);

  ProgramHarness env_;
  std::unique_ptr<StatusHistory> status_;
  OrvikWin* window_ = nullptr;
};
