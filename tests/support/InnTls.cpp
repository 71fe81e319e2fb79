/*
 * Sets up TLS for the tests and offers a relay that shows what crosses the wire. Ports come from a
 * configuration file and certificates from a fixed directory, with fingerprints computed by
 * openssl. The relay runs one thread that serves one connection at a time and copies data between
 * client and target; its byte record is shared with the test under a mutex, and an atomic flag
 * ends the thread.
 */
#include "tests/support/InnTls.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/InnServer.h"

namespace {

const std::string kTlsDir = "/etc/news/orvik-tls";

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

}  // namespace

void StartInnTls() {
  StartInn();
  int rc = std::system("timeout 150 " ORVIK_SOURCE_DIR
                       "/tests/support/inn/inn-tls-start.sh >/dev/null 2>&1");
  ASSERT_EQ(rc, 0) << "tests/support/inn/inn-tls-start.sh failed";
  setenv("SSL_CERT_FILE", InnTlsCertificate("ca").c_str(), 1);
}

int InnTlsPort(const std::string& key) {
  std::ifstream in(ORVIK_SOURCE_DIR "/tests/support/inn/inn-tls.conf");
  // The whole line must match, so asking for "tlsPort" doesn't pick up "starttlsPort". The key
  // becomes part of the pattern unescaped. If several lines match, the last one counts; with none
  // the port is 0.
  const std::regex line("^\\s*" + key + "\\s*=\\s*([0-9]+)\\s*$");
  std::smatch match;
  int port = 0;
  for (std::string l; std::getline(in, l);) {
    if (std::regex_match(l, match, line)) port = std::stoi(match[1]);
  }
  return port;
}

std::string InnTlsCertificate(const std::string& name) { return kTlsDir + "/" + name + ".pem"; }

std::string InnTlsFingerprint(const std::string& name) {
  std::string out =
      Output("openssl x509 -noout -fingerprint -sha256 -in " + InnTlsCertificate(name));
  // openssl prints a label, "=" and the fingerprint; no "=" means the command failed, and the
  // result is empty.
  size_t equals = out.find('=');
  if (equals == std::string::npos) return "";
  out = out.substr(equals + 1);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

RecordingRelay::RecordingRelay(int port) : target_(port) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is left 0 in the address, so the system picks a free one and getsockname() reads it
  // back. On failure no thread starts and Port() stays 0.
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listenFd_, 4) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listenFd_);
    listenFd_ = -1;
    return;
  }
  listenPort_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Run(); });
}

RecordingRelay::~RecordingRelay() {
  // The thread looks at the flag at least after each 100 ms poll. It is joined before the
  // listening socket is closed, since Run() still uses that descriptor.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) close(listenFd_);
}

std::string RecordingRelay::Bytes() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return bytes_;
}

void RecordingRelay::Run() {
  int client = -1, server = -1;
  char buffer[65536];
  while (!stop_) {
    // While a connection is being served no other is accepted; later clients wait in the listen
    // queue.
    if (client < 0) {
      pollfd pfd{listenFd_, POLLIN, 0};
      if (poll(&pfd, 1, 100) <= 0) continue;
      client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(target_));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(client);
        close(server);
        client = server = -1;
      }
      continue;
    }
    pollfd pfds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (poll(pfds, 2, 100) <= 0) continue;
    bool ended = false;
    for (int i = 0; i < 2; ++i) {
      if (pfds[i].revents == 0) continue;
      ssize_t got = recv(pfds[i].fd, buffer, sizeof buffer, 0);
      // Data from side i goes to side 1 - i. End of stream, an error or a partial send ends the
      // connection, and a chunk is recorded only after it has been passed on whole.
      if (got <= 0 || send(pfds[1 - i].fd, buffer, static_cast<size_t>(got), MSG_NOSIGNAL) != got) {
        ended = true;
        break;
      }
      std::lock_guard<std::mutex> hold(mutex_);
      bytes_.append(buffer, static_cast<size_t>(got));
    }
    // When one side ends both are closed, and the loop goes back to accepting.
    if (ended) {
      close(client);
      close(server);
      client = server = -1;
    }
  }
  if (client >= 0) close(client);
  if (server >= 0) close(server);
}
