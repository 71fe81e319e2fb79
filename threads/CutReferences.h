// Many posters' software cuts References to the last few Message-IDs, so that an article's first
// reference can name another reply instead of the thread's starting article. Such a reference is
// followed, reply by reply, to the thread key it leads to; a loop of replies naming each other
// starts its thread at its first article in the file. This is the walking of those chains, once
// per record; finding which record a first reference names is the thread index's work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CutReferences {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;
  // What a record counts with as its first reference.
  static constexpr uint32_t kOwn = UINT32_MAX;          // its own first reference
  static constexpr uint32_t kStarts = UINT32_MAX - 1;   // none: it starts its thread ("0")
  // Otherwise a key taken from another record: FromFirstReference(x) or FromMessageID(x).
  static uint32_t FromFirstReference(uint32_t record) { return record << 1; }
  static uint32_t FromMessageID(uint32_t record) { return record << 1 | 1; }
  static uint32_t SourceRecord(uint32_t key) { return key >> 1; }
  static bool IsMessageID(uint32_t key) { return (key & 1) != 0; }

  // `named[i]` is the record whose Message-ID record i's first reference names, when that record
  // is a reply (and the first record with that Message-ID), or kNone. Records are below 2^31.
  void Follow(std::span<const uint32_t> named);

  // The key record i counts with (kOwn when its first reference names no reply).
  uint32_t KeyOf(size_t record) const { return keys_[record]; }
  // The key a reference naming record i leads to.
  uint32_t LeadOf(uint32_t record) const {
    const uint32_t key = keys_[record];
    return key == kOwn ? FromFirstReference(record) : key == kStarts ? FromMessageID(record) : key;
  }

 private:
  std::vector<uint32_t> keys_;
};
