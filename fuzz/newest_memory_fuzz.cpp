// The remembered newest article beside a group file, whatever both files hold: it is trusted
// only for the file it describes, and a fetch prepared from it changes read-flag bytes only,
// leaves whole records and never shifts a byte.
//
// Input: the remembered line up to the first NUL byte, then the group file.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFiles.h"
#include "index/GroupFile.h"
#include "index/GroupFileStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  if (split == std::string_view::npos) return 0;
  const std::string_view memory = input.substr(0, split);
  const std::string_view file = input.substr(split + 1);

  GroupFileStore store(ScratchDirectory("newest"));
  WriteWholeFile(store.PathOf("QX00.ngf"), file);
  // The memory names the file as it is now (its inode and size), so that the checks of its
  // other fields are what decides.
  struct stat info;
  FUZZ_CHECK(stat(store.PathOf("QX00.ngf").c_str(), &info) == 0);
  std::string line(memory);
  for (const char* field : {"@SIZE", "@INODE"}) {
    size_t at = line.find(field);
    if (at != std::string::npos) {
      line.replace(at, std::string_view(field).size(),
                   std::to_string(field[1] == 'S' ? info.st_size : info.st_ino));
    }
  }
  WriteWholeFile(store.PathOf("QX00.last"), line);

  GroupFileStore::Newest known;
  if (!store.ReadNewest("QX00.ngf", &known)) return 0;
  FUZZ_CHECK(known.size == file.size());
  FUZZ_CHECK(known.lastRecordAt < known.size && known.unreadFrom <= known.size);
  GroupFileStore::Prepared prepared;
  if (!store.PrepareForAppend("QX00.ngf", 10, &prepared, &known)) return 0;
  const std::string after = ReadWholeFile(store.PathOf("QX00.ngf"));
  FUZZ_CHECK(after.size() <= file.size());
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] != file[i]) FUZZ_CHECK(after[i] == '0' && i > 0 && after[i - 1] == '\n');
  }
  return 0;
}
