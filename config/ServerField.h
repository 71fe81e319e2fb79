// Whether the text of the server dialog's field can name a news server, in any of the forms the
// setting takes (host, host:port, an IPv4 or IPv6 address, [IPv6]:port, nntps:// and nntp://).
#pragma once

#include <string>
#include <string_view>

// Why `text` names no server ("" when it does): no host, a port that is not a number from 1 to
// 65535, or characters no host name or address holds.
std::string ServerFieldProblem(std::string_view text);

// Whether two settings of the server field name the same server: the same host (letters in any
// case), port and TLS, however they are written ("news.example.com" and
// "NEWS.example.com:119" are one server; "nntps://news.example.com" is another).
bool SameServer(std::string_view one, std::string_view other);
