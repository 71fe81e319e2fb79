// What a server offers, from its answer to CAPABILITIES (RFC 3977): the few capabilities the
// connection procedure acts on.
#pragma once

#include <string_view>

struct ServerCapabilities {
  bool starttls = false;         // STARTTLS (RFC 4642)
  bool compressDeflate = false;  // COMPRESS with DEFLATE among its algorithms (RFC 8054)
  bool modeReader = false;       // MODE-READER: a transit server that switches on MODE READER
};

// Reads the lines of a CAPABILITIES answer (after its 101 status line, as ReadBlock hands them
// over: CR LF ends, dots undone). Labels and arguments are matched without regard to case; a
// line that is no capability is skipped.
ServerCapabilities ParseCapabilities(std::string_view lines);
