// Whether the text of the server dialog's field can name a news server, in any of the forms the
// setting takes (host, host:port, an IPv4 or IPv6 address, [IPv6]:port, nntps:// and nntp://).
#pragma once

#include <string>
#include <string_view>

// Why `text` names no server ("" when it does): no host, a port that is not a number from 1 to
// 65535, or characters no host name or address holds.
std::string ServerFieldProblem(std::string_view text);
