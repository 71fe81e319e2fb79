// The settings file: whatever bytes it holds, the settings read from it are written back as a
// file no longer than the reader looks at, which reads back as the same settings and writes
// back byte for byte the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "config/SettingsFile.h"
#include "fuzz/support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const SettingsRecord first = ParseSettingsFile(input);
  FUZZ_CHECK(first.NewsServer.size() <= kNewsServerMax);
  FUZZ_CHECK(first.UserName.size() <= kUserNameMax);
  FUZZ_CHECK(first.Password.size() <= kPasswordMax);
  FUZZ_CHECK(first.FromLine.size() <= kFromLineMax);
  FUZZ_CHECK(first.Organization.size() <= kOrganizationMax);
  FUZZ_CHECK(first.RealName.size() <= kRealNameMax);
  FUZZ_CHECK(first.EmailAddress.size() <= kEmailAddressMax);
  FUZZ_CHECK(first.NewGroupFetch >= 1 && first.NewGroupFetch <= 3);

  const std::string written = FormatSettingsFile(first);
  FUZZ_CHECK(written.size() <= kSettingsReadLimit);
  const SettingsRecord second = ParseSettingsFile(written);
  FUZZ_CHECK(second == first);
  FUZZ_CHECK(FormatSettingsFile(second) == written);

  // The password line alone: unscrambling and scrambling again under the same user name gives
  // the password back.
  const std::string password = UnscramblePassword(first.UserName, input);
  FUZZ_CHECK(password.size() <= kPasswordMax);
  FUZZ_CHECK(UnscramblePassword(first.UserName, ScramblePassword(first.UserName, password)) ==
             password);
  return 0;
}
