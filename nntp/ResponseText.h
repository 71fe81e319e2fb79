// The short texts that the status panel shows for the server's status codes.
#pragma once

#include <cstddef>

// What has to happen before a status code can be turned into its text.
enum class ResponseAction {
  kLookUp,        // plain table lookup with ResponseText
  kReadNextLine,  // code 0: the line held no status number (a left-over data line); read the
                  // next line and use its code instead
  kReconnect,     // code 224 outside a header fetch: the conversation is confused; reconnect
};

// Texts shown after the reconnection that codes 0 and 224 lead to.
inline constexpr const char kReconnectedAfterNoStatus[] = "Reconnected!! D=r0";
inline constexpr const char kReconnectedAfter224[] = "Reconnected!! D=r224";

// Tells whether `code` needs the caller to read another line or to reconnect first.
ResponseAction ActionForCode(int code);

// The text for `code` without any side effect: "No data returned" for 999, the table text for a
// known code, and otherwise a generated "... Unknown NTTP code" text written into `general`
// (cut to fit `generalSize`). The result is never empty and never needs freeing; a generated
// text stays valid until `general` is written again. Codes 0 and 224 are looked up like any
// other unknown or known code; ActionForCode tells the caller to deal with them first.
const char* ResponseText(int code, char* general, size_t generalSize);
