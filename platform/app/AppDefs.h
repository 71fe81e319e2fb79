// Message codes that the toolkit itself sends.
#pragma once

#include <cstdint>

// Packs four characters with the first in the highest byte: "DATA" becomes 0x44415441. The bound
// of 5 includes the terminating zero, so a literal of another length does not compile. The
// unsigned char casts prevent sign extension.
constexpr uint32_t FourCharCode(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

constexpr uint32_t B_QUIT_REQUESTED = FourCharCode("_QRQ");
constexpr uint32_t B_ABOUT_REQUESTED = FourCharCode("_ABR");
constexpr uint32_t B_READY_TO_RUN = FourCharCode("_RTR");
constexpr uint32_t B_REFS_RECEIVED = FourCharCode("_RRC");
constexpr uint32_t B_CANCEL = FourCharCode("_CNC");
constexpr uint32_t B_CONTROL_INVOKED = FourCharCode("CIVK");
constexpr uint32_t B_SIMPLE_DATA = FourCharCode("DATA");
