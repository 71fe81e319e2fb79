/*
 * Sends a command on the borrowed connection, first reopening it and reading the greeting if it
 * was lost, then keeps the reply's numeric status.
 */
#include "tests/support/ReconnectingSession.h"

#include <cstdlib>

#include "nntp/ServerAddress.h"

bool ReconnectingSession::Command(const char* text) {
  NewsConnection::Exchange exchange(connection_);
  if (!connection_.Connected()) {
    ++reconnections;
    if (!connection_.Open(ServerAddress{"127.0.0.1", port_})) return false;
    exchange.ReadStatusLine();
  }
  exchange.Send(CommandLine(text));
  if (exchange.ReadStatusLine() <= 2) return false;
  last_ = std::atoi(connection_.StatusLine());
  return true;
}
