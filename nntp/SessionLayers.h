// The steps of the connection procedure that put TLS and compression on a connection the
// server offers them on: CAPABILITIES, STARTTLS before the login, COMPRESS DEFLATE after it.
// They run inside the procedure's exchange, through the session's NCommand, so that the echo
// shows each command and answer.
#pragma once

#include "nntp/Capabilities.h"

class ServerSession;

// Asks CAPABILITIES and reads the answer; nothing offered when the server does not know it.
ServerCapabilities AskCapabilities(ServerSession& session);

// How a STARTTLS attempt ended.
enum class TlsUpgrade {
  kNotOffered,  // the server does not list STARTTLS (or knows no CAPABILITIES): plain it is
  kDone,        // the connection is TLS now
  kDeclined,    // the server refused to begin (580 and the like); the connection goes on plain
  kRetryPlain,  // the handshake failed and the connection is gone; make it again without TLS
  kStop,        // the certificate was refused, the user would not go on, or the line was lost
};
// Upgrades a plain connection when the server lists STARTTLS. `passwordToSend`: a password is
// about to cross, so whenever TLS does not come on (not offered, refused, a failed handshake)
// it goes on without TLS only when the user allowed it for this server, now or before (the
// file PlainLogins); a server that did STARTTLS before is a warning every time. kStop when the
// user would not, with nothing of the login sent.
TlsUpgrade UpgradeToTls(ServerSession& session, bool passwordToSend);

// Puts COMPRESS DEFLATE on when the server lists it; true when the connection is compressed.
bool CompressIfOffered(ServerSession& session);
