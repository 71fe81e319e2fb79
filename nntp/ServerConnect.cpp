#include "nntp/ServerConnect.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Connects `fd` to `address`, giving up at `deadline` or when `cancelFd` becomes readable; the
// socket is blocking again afterwards. `*error` is the errno of a refused connection,
// ETIMEDOUT when the time ran out, ECANCELED when the attempt was called off.
bool ConnectWithin(int fd, const sockaddr* address, socklen_t length,
                   std::chrono::steady_clock::time_point deadline, int cancelFd, int* error) {
  *error = 0;
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    *error = errno;
    return false;
  }
  int rc = connect(fd, address, length);
  if (rc != 0 && errno != EINPROGRESS) {
    *error = errno;
    return false;
  }
  if (rc != 0) {
    for (;;) {
      auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        *error = ETIMEDOUT;
        return false;
      }
      pollfd pfd[2] = {{fd, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
      int ready = poll(pfd, cancelFd >= 0 ? 2 : 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) {
        *error = ready == 0 ? ETIMEDOUT : errno;
        return false;
      }
      if (pfd[1].revents != 0) {
        *error = ECANCELED;
        return false;
      }
      break;
    }
    socklen_t size = sizeof *error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, error, &size) != 0) *error = errno;
    if (*error != 0) return false;
  }
  if (fcntl(fd, F_SETFL, flags) != 0) {
    *error = errno;
    return false;
  }
  return true;
}

// The addresses of `host`: a dotted IPv4 or an IPv6 address as it stands, otherwise what the
// resolver gives, in its order. Null when there are none, with the resolver's answer in
// `*lookup` (0 when nothing was looked up).
addrinfo* Addresses(const std::string& host, int port, int* lookup) {
  *lookup = 0;
  if (host.empty()) return nullptr;
  const std::string service = std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  // An address needs no lookup.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0 && found != nullptr) {
    return found;
  }
  hints.ai_flags = AI_NUMERICSERV;
  found = nullptr;
  *lookup = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (*lookup != 0) return nullptr;
  return found;
}

// Why no address of `host` was found, in the words the status panel shows.
std::string LookupProblem(const std::string& host, int lookup) {
  if (host.empty()) return "No news server is set.";
  if (lookup == EAI_NONAME || lookup == EAI_NODATA || lookup == 0) {
    return "No such host: " + host + ".";
  }
  return "Cannot look up " + host + ": " + gai_strerror(lookup) + ".";
}

// Why connecting to `host` failed, from the errno of the last address tried.
std::string ConnectProblem(const std::string& host, int port, int error) {
  const std::string server = host + " port " + std::to_string(port);
  switch (error) {
    case ECONNREFUSED:
      return "Connection refused by " + server + ".";
    case ETIMEDOUT:
      return "Connection to " + server + " timed out.";
    case ECANCELED:
      return "Connecting to " + server + " was called off.";
    default:
      return "Cannot connect to " + server + ": " + std::strerror(error) + ".";
  }
}

}  // namespace

int ConnectToAddresses(const addrinfo* addresses, std::chrono::steady_clock::time_point deadline,
                       int* lastErrno, int cancelFd) {
  *lastErrno = 0;
  int left = 0;
  for (const addrinfo* a = addresses; a != nullptr; a = a->ai_next) ++left;
  int fd = -1;
  for (const addrinfo* a = addresses; a != nullptr && fd < 0; a = a->ai_next, --left) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      *lastErrno = ETIMEDOUT;
      break;
    }
    auto until = left > 1 ? now + (deadline - now) / left : deadline;
    int candidate = socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (candidate < 0) {
      *lastErrno = errno;
      continue;
    }
    if (ConnectWithin(candidate, a->ai_addr, a->ai_addrlen, until, cancelFd, lastErrno)) {
      fd = candidate;
    } else {
      close(candidate);
      if (*lastErrno == ECANCELED) break;
    }
  }
  return fd;
}

int ConnectToServer(const std::string& host, int port,
                    std::chrono::steady_clock::time_point deadline, std::string* error,
                    int cancelFd) {
  int lookup = 0;
  addrinfo* addresses = Addresses(host, port, &lookup);
  if (addresses == nullptr) {
    *error = LookupProblem(host, lookup);
    return -1;
  }
  int lastErrno = 0;
  int fd = ConnectToAddresses(addresses, deadline, &lastErrno, cancelFd);
  freeaddrinfo(addresses);
  if (fd < 0) *error = ConnectProblem(host, port, lastErrno);
  return fd;
}
