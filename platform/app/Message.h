// A message: a 32-bit code and named fields, each holding one or more values of one type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/kernel/OS.h"
#include "platform/storage/EntryRef.h"

class BMessage {
 public:
  explicit BMessage(uint32_t what = 0) : what(what) {}

  status_t AddInt32(const char* name, int32_t value);
  status_t AddInt64(const char* name, int64_t value);
  status_t AddBool(const char* name, bool value);
  status_t AddFloat(const char* name, float value);
  status_t AddString(const char* name, std::string_view value);
  status_t AddRef(const char* name, const entry_ref* ref);
  status_t AddPointer(const char* name, const void* pointer);

  // Find*: B_OK and the value at `index` of the named field, B_ENTRY_NOT_FOUND when the field is
  // missing, holds another type or has fewer values.
  status_t FindInt32(const char* name, int32_t* value) const { return FindInt32(name, 0, value); }
  status_t FindInt32(const char* name, int32_t index, int32_t* value) const;
  status_t FindInt64(const char* name, int64_t* value) const;
  status_t FindBool(const char* name, bool* value) const { return FindBool(name, 0, value); }
  status_t FindBool(const char* name, int32_t index, bool* value) const;
  status_t FindFloat(const char* name, float* value) const;
  status_t FindString(const char* name, const char** value) const {
    return FindString(name, 0, value);
  }
  status_t FindString(const char* name, int32_t index, const char** value) const;
  status_t FindString(const char* name, std::string* value) const;
  status_t FindRef(const char* name, entry_ref* ref) const { return FindRef(name, 0, ref); }
  status_t FindRef(const char* name, int32_t index, entry_ref* ref) const;
  status_t FindPointer(const char* name, void** pointer) const;

  // The value, or the fallback when the field is missing.
  int32_t GetInt32(const char* name, int32_t fallback) const;
  bool GetBool(const char* name, bool fallback) const;
  std::string GetString(const char* name, std::string_view fallback = {}) const;

  // Number of values in the named field (0 when missing).
  int32_t CountValues(const char* name) const;
  bool HasField(const char* name) const { return CountValues(name) > 0; }
  int32_t CountFields() const { return static_cast<int32_t>(fields_.size()); }
  status_t RemoveName(const char* name);
  void MakeEmpty() { fields_.clear(); }

  uint32_t what;

 private:
  using Value = std::variant<int32_t, int64_t, bool, float, std::string, entry_ref, const void*>;
  struct Field {
    std::string name;
    std::vector<Value> values;
  };

  status_t Add(const char* name, Value value);
  const Value* Find(const char* name, int32_t index) const;

  std::vector<Field> fields_;
};
