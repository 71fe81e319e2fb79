/*
 * Translates errno values into the kit's status codes. Some codes stand for two errno values, so
 * the exact cause cannot be recovered from the result.
 */
#include "platform/storage/StorageDefs.h"

#include <cerrno>

status_t StatusFromErrno(int errnum) {
  switch (errnum) {
    // Zero means success, so pass errno only after a call has failed.
    case 0:
      return B_OK;
    case ENOENT:
      return B_ENTRY_NOT_FOUND;
    case EEXIST:
      return B_FILE_EXISTS;
    case ENOTDIR:
      return B_NOT_A_DIRECTORY;
    case EISDIR:
      return B_IS_A_DIRECTORY;
    case EACCES:
    case EPERM:
      return B_PERMISSION_DENIED;
    case ENAMETOOLONG:
      return B_NAME_TOO_LONG;
    case ENOTEMPTY:
      return B_DIRECTORY_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
      return B_DEVICE_FULL;
    case EROFS:
      return B_READ_ONLY_DEVICE;
    case EXDEV:
      return B_CROSS_DEVICE_LINK;
    case ELOOP:
      return B_LINK_LIMIT;
    case EMFILE:
    case ENFILE:
      return B_NO_MORE_FDS;
    case EBADF:
      return B_FILE_ERROR;
    case EINVAL:
      return B_BAD_VALUE;
    default:
      return B_ERROR;
  }
}
