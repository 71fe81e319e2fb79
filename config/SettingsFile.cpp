#include "config/SettingsFile.h"

#include <cstdio>

#include "platform/storage/AtomicFile.h"

namespace {

// A text value as the program holds it: up to the first LF or NUL, at most `maxLength` bytes.
std::string CutValue(std::string_view value, size_t maxLength) {
  size_t end = value.find_first_of(std::string_view("\n\0", 2));
  if (end != std::string_view::npos) value = value.substr(0, end);
  return std::string(value.substr(0, maxLength));
}

// The password as it can be stored: up to the first NUL, at most kPasswordMax bytes.
std::string CutPassword(std::string_view password) {
  size_t end = password.find('\0');
  if (end != std::string_view::npos) password = password.substr(0, end);
  return std::string(password.substr(0, kPasswordMax));
}

// Characters are signed 8-bit values widened with their sign; the running value is kept as the
// bit pattern of a signed 64-bit number so that the doubling wraps without undefined behaviour.
uint64_t Widen(char c) {
  return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(c)));
}

uint64_t ScrambleSeed(std::string_view userName) {
  if (userName.empty()) return 0;
  return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(userName[0])) *
                               kPasswordMultiplier);
}

// Leading hexadecimal digits of `token`; none gives 0, too many saturate as strtoull would.
uint64_t ParseHexToken(std::string_view token) {
  uint64_t value = 0;
  for (char c : token) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    if (value > (UINT64_MAX >> 4)) return UINT64_MAX;
    value = (value << 4) | digit;
  }
  return value;
}

// Walks the file line by line; a line counts only when its LF is there.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : bytes_(bytes) {}

  bool Next(std::string_view* line) {
    size_t lf = bytes_.find('\n', pos_);
    if (lf == std::string_view::npos) return false;
    *line = bytes_.substr(pos_, lf - pos_);
    pos_ = lf + 1;
    return true;
  }

  // The flags line is one byte and an LF, and the byte may itself be LF or CR.
  bool NextByte(uint8_t* byte) {
    if (pos_ + 1 >= bytes_.size() || bytes_[pos_ + 1] != '\n') return false;
    *byte = static_cast<uint8_t>(bytes_[pos_]);
    pos_ += 2;
    return true;
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

void ApplyFlags(uint8_t flags, SettingsRecord* record) {
  record->AuthNeeded = flags & kFlagAuthNeeded;
  record->NoCount = flags & kFlagNoCount;
  record->StartViewAll = flags & kFlagStartViewAll;
  if (flags & kFlagFetchLast500) {
    record->NewGroupFetch = 2;
  } else if (flags & kFlagFetchAll) {
    record->NewGroupFetch = 3;
  }
  if (flags & kFlagNoSaveSent) record->SaveSent = false;
  if (flags & kFlagDeleteDecoded) record->KeepDecoded = false;
}

}  // namespace

std::string SettingsFilePath(const std::string& dataDir) {
  return dataDir + "/" + kSettingsFileName;
}

uint8_t SettingsFlagsByte(const SettingsRecord& record) {
  unsigned flags = 0;
  if (record.AuthNeeded) flags |= kFlagAuthNeeded;
  if (record.NoCount) flags |= kFlagNoCount;
  if (record.StartViewAll) flags |= kFlagStartViewAll;
  if (record.NewGroupFetch == 2) {
    flags |= kFlagFetchLast500;
  } else if (record.NewGroupFetch == 3) {
    flags |= kFlagFetchAll;
  } else {
    flags |= kFlagFetchAsk;
  }
  if (!record.SaveSent) flags |= kFlagNoSaveSent;
  if (!record.KeepDecoded) flags |= kFlagDeleteDecoded;
  return static_cast<uint8_t>(flags);
}

std::string ScramblePassword(std::string_view userName, std::string_view password) {
  std::string line;
  uint64_t running = ScrambleSeed(userName);
  for (char c : password) {
    uint64_t value = (Widen(c) ^ running) << 1;
    char token[kPasswordTokenMax + 1];
    std::snprintf(token, sizeof token, "%llx:", static_cast<unsigned long long>(value));
    line += token;
    running = value;
  }
  return line;
}

std::string UnscramblePassword(std::string_view userName, std::string_view line) {
  std::string password;
  uint64_t running = ScrambleSeed(userName);
  size_t pos = 0;
  while (password.size() < kPasswordMax) {
    size_t colon = line.find(':', pos);
    if (colon == std::string_view::npos) break;  // text after the last colon is no token
    uint64_t value = ParseHexToken(line.substr(pos, colon - pos));
    char c = static_cast<char>(static_cast<uint8_t>((value >> 1) ^ running));
    if (c == '\0') break;  // a damaged token; the password held as text ends here
    password += c;
    running = value;
    pos = colon + 1;
  }
  return password;
}

std::string FormatSettingsFile(const SettingsRecord& record) {
  std::string userName = CutValue(record.UserName, kUserNameMax);
  std::string out;
  out += CutValue(record.NewsServer, kNewsServerMax) + "\n";
  out += static_cast<char>(SettingsFlagsByte(record));
  out += "\n";
  out += userName + "\n";
  out += CutValue(record.FromLine, kFromLineMax) + "\n";
  out += record.MungeAddress ? "1\n" : "0\n";
  out += CutValue(record.Organization, kOrganizationMax) + "\n";
  out += CutValue(record.RealName, kRealNameMax) + "\n";
  out += CutValue(record.EmailAddress, kEmailAddressMax) + "\n";
  out += ScramblePassword(userName, CutPassword(record.Password)) + "\n";
  return out;
}

SettingsRecord ParseSettingsFile(std::string_view bytes) {
  SettingsRecord record;
  LineReader reader(bytes.substr(0, kSettingsReadLimit));
  std::string_view line;
  uint8_t flags;

  if (!reader.Next(&line)) return record;
  record.NewsServer = CutValue(line, kNewsServerMax);
  if (!reader.NextByte(&flags)) return record;
  ApplyFlags(flags, &record);
  if (!reader.Next(&line)) return record;
  record.UserName = CutValue(line, kUserNameMax);
  if (!reader.Next(&line)) return record;
  record.FromLine = CutValue(line, kFromLineMax);
  if (!reader.Next(&line)) return record;
  record.MungeAddress = !line.empty() && line[0] == '1';
  if (!reader.Next(&line)) return record;
  record.Organization = CutValue(line, kOrganizationMax);
  if (!reader.Next(&line)) return record;
  record.RealName = CutValue(line, kRealNameMax);
  if (!reader.Next(&line)) return record;
  record.EmailAddress = CutValue(line, kEmailAddressMax);
  if (!reader.Next(&line)) return record;
  record.Password = UnscramblePassword(record.UserName, line);
  return record;
}

SettingsRecord LoadSettingsFile(const std::string& path) {
  std::string bytes;
  if (ReadDataFile(path, kSettingsReadLimit, &bytes) != DataFileRead::kRead) return SettingsRecord();
  return ParseSettingsFile(bytes);
}

bool SaveSettingsFile(const std::string& path, const SettingsRecord& record, std::string* err) {
  return WriteFileAtomically(path, FormatSettingsFile(record), 0600, err);
}
