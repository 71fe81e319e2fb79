/*
 * Reads by offset into the record area, adding the stamp line's length to get the file offset, and
 * closes the descriptor on destruction.
 */
#include "index/GroupFileReader.h"

#include <sys/types.h>
#include <unistd.h>

#include "index/GroupFile.h"
#include "platform/storage/AtomicFile.h"

GroupFileReader::~GroupFileReader() {
  if (fd_ >= 0) close(fd_);
}

void GroupFileReader::ReadArea(uint64_t at, size_t length, std::string* out) const {
  out->resize(length);
  const ssize_t got =
      fd_ < 0 ? -1 : ReadAllAt(fd_, out->data(), length, static_cast<off_t>(at + kStampLineBytes));
  out->resize(got > 0 ? static_cast<size_t>(got) : 0);
}
