// Connecting to a news server: every address of its name in turn, within one time limit.
#pragma once

#include <netdb.h>

#include <chrono>
#include <string>

// Connects to the addresses of `addresses` in turn until one answers, all before `deadline`;
// each address but the last gets a fair share of the time left, so that one that swallows
// packets leaves time for the next. The connected socket (blocking), or -1 with the errno of
// the last address tried in `*lastErrno` (ETIMEDOUT when the time ran out). A descriptor
// `cancelFd` (-1 for none) that becomes readable ends the attempt at once (ECANCELED).
int ConnectToAddresses(const addrinfo* addresses, std::chrono::steady_clock::time_point deadline,
                       int* lastErrno, int cancelFd = -1);

// Looks `host` up (a dotted IPv4 or an IPv6 address stands as it is) and connects to its
// addresses as ConnectToAddresses does. The connected socket, or -1 with the reason in the
// status panel's words in `*error` (no such host, refused by HOST port N, timed out).
int ConnectToServer(const std::string& host, int port,
                    std::chrono::steady_clock::time_point deadline, std::string* error,
                    int cancelFd = -1);
