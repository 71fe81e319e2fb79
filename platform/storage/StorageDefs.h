// Open modes, node kinds, name limits and the status codes of the storage kit.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <climits>
#include <cstdint>

#include "platform/kernel/OS.h"

// Open modes of BFile: one access mode, or'ed with any of the flags after it.
constexpr uint32_t B_READ_ONLY = O_RDONLY;
constexpr uint32_t B_WRITE_ONLY = O_WRONLY;
constexpr uint32_t B_READ_WRITE = O_RDWR;
constexpr uint32_t B_CREATE_FILE = O_CREAT;    // create the file when it is missing
constexpr uint32_t B_ERASE_FILE = O_TRUNC;     // empty an existing file
constexpr uint32_t B_FAIL_IF_EXISTS = O_EXCL;  // create the file; fail when it already exists
constexpr uint32_t B_OPEN_AT_END = O_APPEND;   // every write goes to the end of the file
// The file's own name may not be a symbolic link (B_LINK_LIMIT then): for the files of the data
// directory. A file the user chose may be reached through one, and is opened without this flag.
constexpr uint32_t B_NO_FOLLOW_LINK = O_NOFOLLOW;

// Kinds of node, for BDirectory::Contains. A symbolic link is its own kind.
constexpr int32_t B_FILE_NODE = 0x01;
constexpr int32_t B_SYMLINK_NODE = 0x02;
constexpr int32_t B_DIRECTORY_NODE = 0x04;
constexpr int32_t B_ANY_NODE = 0x07;

// Buffer sizes for a name (one path component) and for a whole path, each with its NUL. Paths
// and names longer than these are refused with B_NAME_TOO_LONG.
constexpr int B_FILE_NAME_LENGTH = 256;
constexpr int B_PATH_NAME_LENGTH = 1024;

// Mode of the files the kit creates unless told otherwise (narrowed by the process umask).
constexpr mode_t kDefaultFileMode = 0644;
// Mode of the directories BDirectory::CreateDirectory creates.
constexpr mode_t kDefaultDirectoryMode = 0755;

// Status codes of file operations, in a range of their own beside the general codes.
constexpr status_t B_STORAGE_ERROR_BASE = INT32_MIN + 0x6000;
constexpr status_t B_FILE_ERROR = B_STORAGE_ERROR_BASE + 0;  // the object has no open file
constexpr status_t B_FILE_EXISTS = B_STORAGE_ERROR_BASE + 2;
constexpr status_t B_NAME_TOO_LONG = B_STORAGE_ERROR_BASE + 4;
constexpr status_t B_NOT_A_DIRECTORY = B_STORAGE_ERROR_BASE + 5;
constexpr status_t B_DIRECTORY_NOT_EMPTY = B_STORAGE_ERROR_BASE + 6;
constexpr status_t B_DEVICE_FULL = B_STORAGE_ERROR_BASE + 7;
constexpr status_t B_READ_ONLY_DEVICE = B_STORAGE_ERROR_BASE + 8;
constexpr status_t B_IS_A_DIRECTORY = B_STORAGE_ERROR_BASE + 9;
constexpr status_t B_NO_MORE_FDS = B_STORAGE_ERROR_BASE + 10;
constexpr status_t B_CROSS_DEVICE_LINK = B_STORAGE_ERROR_BASE + 11;
constexpr status_t B_LINK_LIMIT = B_STORAGE_ERROR_BASE + 12;
constexpr status_t B_PERMISSION_DENIED = B_STORAGE_ERROR_BASE + 0x100;
constexpr status_t B_NO_INIT = B_STORAGE_ERROR_BASE + 0x101;     // the object was never set up
constexpr status_t B_NOT_A_FILE = B_STORAGE_ERROR_BASE + 0x102;  // a device, pipe or socket

// The status code for a C library errno value (B_ERROR for the ones without a code of their own).
status_t StatusFromErrno(int errnum);
