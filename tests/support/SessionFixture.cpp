#include "tests/support/SessionFixture.h"

#include <unistd.h>

#include <cstring>

#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "platform/kernel/Activity.h"

void SessionFixture::SetUp() {
  status_ = std::make_unique<StatusHistory>(env_.Display());
  Socket = -1;
  LastResponse = 0;
  window_ = new OrvikWin();
  window_->News.SetTimeLimit(kLineLimit);
  window_->News.SetConnectTimeLimit(std::chrono::milliseconds(2000));
}

void SessionFixture::TearDown() {
  if (window_ == nullptr) return;
  window_->News.Close();
  BLooper::QuitAndWait(window_->StatusPanel->LooperId(), 5'000'000);
  // The window never ran, so it is deleted at once; the start-up command it had posted to
  // itself goes with it and no longer counts as work in hand.
  BLooper::QuitAndWait(window_->LooperId(), 5'000'000);
  platform::EndActivity();
  window_ = nullptr;
  status_.reset();
}

void SessionFixture::UseServer(const std::string& address) {
  window_->Session().settings.Update(
      [&](SettingsRecord& settings) { settings.NewsServer = address.substr(0, kNewsServerMax); });
}

void SessionFixture::UseLogin(bool authNeeded, const std::string& user,
                              const std::string& password) {
  window_->Session().settings.Update([&](SettingsRecord& settings) {
    settings.AuthNeeded = authNeeded;
    settings.UserName = user;
    settings.Password = password;
  });
}

void SessionFixture::AllowPlainLogin(int port) {
  env_.WriteDataFile("PlainLogins", "127.0.0.1 " + std::to_string(port) + " allowed\n");
}
