// GMime for the whole program: set up once per process, and used under one lock.
#pragma once

#include <gmime/gmime.h>

#include <mutex>
#include <string_view>

// The parser options every parse starts from (fallback charsets UTF-8 and windows-1252), after
// GMime has been set up for the process. Only read once made; clone them to change anything.
// Safe to call without the lock.
GMimeParserOptions* GMimeOptions();

// Every call into GMime holds this lock. GMime's own locks are invisible to ThreadSanitizer, and
// articles are decoded one at a time anyway.
std::mutex& GMimeMutex();

// `text` (a whole message with LF line ends) parsed with `options`, or null; the caller holds
// the lock and unrefs the message.
GMimeMessage* ParseGMimeMessage(std::string_view text, GMimeParserOptions* options);

// Holds the GMime lock for a scope.
class GMimeHold {
 public:
  GMimeHold() : hold_(GMimeMutex()) {}

 private:
  std::lock_guard<std::mutex> hold_;
};
