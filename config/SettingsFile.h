// The user's settings and their file ".orvikConfig" in the data directory: nine LF-terminated
// lines (server, flags byte, user name, From line, munge flag, organization, real name, e-mail
// address, scrambled password).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Longest value each text setting may hold; longer values are cut.
inline constexpr size_t kNewsServerMax = 255;
inline constexpr size_t kUserNameMax = 255;
inline constexpr size_t kPasswordMax = 255;
inline constexpr size_t kFromLineMax = 127;
inline constexpr size_t kOrganizationMax = 127;
inline constexpr size_t kRealNameMax = 79;
inline constexpr size_t kEmailAddressMax = 79;

// Longest password token: 16 hexadecimal digits and a colon.
inline constexpr size_t kPasswordTokenMax = 17;

// The longest settings file the writer can produce (every text at its maximum, every password
// token at full width), and so the most the reader looks at. A long password scrambles to far
// more than the 2047 bytes older versions of the reader stopped at.
inline constexpr size_t kSettingsReadLimit = (kNewsServerMax + 1) + 2 + (kUserNameMax + 1) +
                                             (kFromLineMax + 1) + 2 + (kOrganizationMax + 1) +
                                             (kRealNameMax + 1) + (kEmailAddressMax + 1) +
                                             (kPasswordMax * kPasswordTokenMax + 1);

// Multiplier that seeds the password scrambling from the user name's first character. Part of
// the file format: changing it makes stored passwords unreadable. It protects the password only
// against a glance at the file; the file's 0600 mode is what keeps others out.
inline constexpr int64_t kPasswordMultiplier = 40503;

inline constexpr char kSettingsFileName[] = ".orvikConfig";

// Bits of the flags byte on line 2.
inline constexpr unsigned kFlagAuthNeeded = 1;
inline constexpr unsigned kFlagNoCount = 2;
inline constexpr unsigned kFlagStartViewAll = 4;
inline constexpr unsigned kFlagFetchAsk = 8;
inline constexpr unsigned kFlagFetchLast500 = 16;
inline constexpr unsigned kFlagFetchAll = 32;
inline constexpr unsigned kFlagNoSaveSent = 64;
inline constexpr unsigned kFlagDeleteDecoded = 128;

// The settings record with its defaults.
struct SettingsRecord {
  std::string NewsServer;
  bool AuthNeeded = false;
  std::string UserName;
  std::string Password;
  std::string FromLine;
  bool MungeAddress = false;
  std::string Organization;
  std::string RealName;
  std::string EmailAddress;
  bool NoCount = false;
  bool StartViewAll = false;
  int NewGroupFetch = 1;  // 1 ask, 2 only the last 500 articles, 3 all articles
  bool SaveSent = true;
  bool KeepDecoded = true;

  bool operator==(const SettingsRecord&) const = default;
};

// dataDir + "/.orvikConfig".
std::string SettingsFilePath(const std::string& dataDir);

// The flags byte of line 2 for `record`; never 0.
uint8_t SettingsFlagsByte(const SettingsRecord& record);

// Line 9 without its LF: one "%llx:" token per password character, scrambled under the first
// character of `userName`. Empty for an empty password.
std::string ScramblePassword(std::string_view userName, std::string_view password);

// Reverses ScramblePassword for a line 9 read from the file (without its LF). Damaged tokens give
// a damaged password, never a failure; the result holds at most kPasswordMax characters.
std::string UnscramblePassword(std::string_view userName, std::string_view line);

// The nine lines of the settings file for `record`, byte for byte. Text values are written cut to
// their maximum length and at the first LF, so that the file always reads back line for line.
std::string FormatSettingsFile(const SettingsRecord& record);

// The settings found in the bytes of a settings file (only the first kSettingsReadLimit bytes are
// looked at). Reading stops at the first incomplete line; that setting and the later ones keep
// their defaults. Text values are cut to their maximum length. Never fails.
SettingsRecord ParseSettingsFile(std::string_view bytes);

// Reads the settings file at `path`; a missing or unreadable file, or one that is not a plain
// file (a link is never read through), gives the defaults.
SettingsRecord LoadSettingsFile(const std::string& path);

// Writes `record` to `path` through a temporary file and a rename, readable only by the user.
// False, with a reason in `*err`, when it could not be written; the old file is then intact.
bool SaveSettingsFile(const std::string& path, const SettingsRecord& record, std::string* err);
