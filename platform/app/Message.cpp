/*
 * Stores named fields in a list, each holding one or more values of a single type. The typed
 * adders go through Add; the typed finders go through Find, then check the stored type before
 * handing out the value. The Get methods build on the finders and return the caller's fallback
 * when nothing fits. Names are compared one field after another, so a lookup takes longer as
 * fields are added.
 */
#include "platform/app/Message.h"

#include <cstring>

namespace {

template <typename T>
status_t Extract(const void* found, T* out) {
  // A missing name, an index out of range and a value of another type all arrive here as null and
  // give the same error; the output is left untouched.
  if (found == nullptr || out == nullptr) return B_ENTRY_NOT_FOUND;
  *out = *static_cast<const T*>(found);
  return B_OK;
}

}  // namespace

// Adding under a known name appends: after AddInt32 of 5 and then 7 under "n", index 0 finds 5 and
// index 1 finds 7. A string under "n" is then refused and changes nothing.
status_t BMessage::Add(const char* name, Value value) {
  if (name == nullptr) return B_BAD_VALUE;
  for (Field& field : fields_) {
    if (field.name == name) {
      // front() is there because a field is created with its first value and RemoveName takes out
      // whole fields.
      if (field.values.front().index() != value.index()) return B_BAD_VALUE;
      field.values.push_back(std::move(value));
      return B_OK;
    }
  }
  fields_.push_back(Field{name, {std::move(value)}});
  return B_OK;
}

// The pointer leads into the message's own storage, so adding or removing fields may invalidate
// it.
const BMessage::Value* BMessage::Find(const char* name, int32_t index) const {
  if (name == nullptr || index < 0) return nullptr;
  for (const Field& field : fields_) {
    if (field.name == name) {
      if (static_cast<size_t>(index) >= field.values.size()) return nullptr;
      return &field.values[index];
    }
  }
  return nullptr;
}

status_t BMessage::AddInt32(const char* name, int32_t value) { return Add(name, value); }
status_t BMessage::AddInt64(const char* name, int64_t value) { return Add(name, value); }
status_t BMessage::AddBool(const char* name, bool value) { return Add(name, value); }
status_t BMessage::AddFloat(const char* name, float value) { return Add(name, value); }
status_t BMessage::AddString(const char* name, std::string_view value) {
  return Add(name, std::string(value));
}
status_t BMessage::AddRef(const char* name, const entry_ref* ref) {
  if (ref == nullptr) return B_BAD_VALUE;
  return Add(name, *ref);
}
// Stores only the address; what it points to must outlive its use by the receiver.
status_t BMessage::AddPointer(const char* name, const void* pointer) { return Add(name, pointer); }

status_t BMessage::FindInt32(const char* name, int32_t index, int32_t* value) const {
  const Value* v = Find(name, index);
  return Extract(v ? std::get_if<int32_t>(v) : nullptr, value);
}

status_t BMessage::FindInt64(const char* name, int64_t* value) const {
  const Value* v = Find(name, 0);
  return Extract(v ? std::get_if<int64_t>(v) : nullptr, value);
}

status_t BMessage::FindBool(const char* name, int32_t index, bool* value) const {
  const Value* v = Find(name, index);
  return Extract(v ? std::get_if<bool>(v) : nullptr, value);
}

status_t BMessage::FindFloat(const char* name, float* value) const {
  const Value* v = Find(name, 0);
  return Extract(v ? std::get_if<float>(v) : nullptr, value);
}

// Hands out the stored string's own characters, valid only while that field stays unchanged in the
// message. The overload below copies instead.
status_t BMessage::FindString(const char* name, int32_t index, const char** value) const {
  const Value* v = Find(name, index);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  if (s == nullptr || value == nullptr) return B_ENTRY_NOT_FOUND;
  *value = s->c_str();
  return B_OK;
}

status_t BMessage::FindString(const char* name, std::string* value) const {
  const Value* v = Find(name, 0);
  return Extract(v ? std::get_if<std::string>(v) : nullptr, value);
}

status_t BMessage::FindRef(const char* name, int32_t index, entry_ref* ref) const {
  const Value* v = Find(name, index);
  return Extract(v ? std::get_if<entry_ref>(v) : nullptr, ref);
}

status_t BMessage::FindPointer(const char* name, void** pointer) const {
  const Value* v = Find(name, 0);
  const void* const* p = v ? std::get_if<const void*>(v) : nullptr;
  if (p == nullptr || pointer == nullptr) return B_ENTRY_NOT_FOUND;
  *pointer = const_cast<void*>(*p);
  return B_OK;
}

int32_t BMessage::GetInt32(const char* name, int32_t fallback) const {
  int32_t value;
  // The uninitialised value is read only after a successful find has filled it.
  return FindInt32(name, &value) == B_OK ? value : fallback;
}

bool BMessage::GetBool(const char* name, bool fallback) const {
  bool value;
  return FindBool(name, &value) == B_OK ? value : fallback;
}

std::string BMessage::GetString(const char* name, std::string_view fallback) const {
  std::string value;
  return FindString(name, &value) == B_OK ? value : std::string(fallback);
}

int32_t BMessage::CountValues(const char* name) const {
  if (name == nullptr) return 0;
  for (const Field& field : fields_) {
    if (field.name == name) return static_cast<int32_t>(field.values.size());
  }
  return 0;
}

status_t BMessage::RemoveName(const char* name) {
  for (auto it = fields_.begin(); it != fields_.end(); ++it) {
    if (name != nullptr && it->name == name) {
      // Removes all values under the name at once, as Add keeps one field per name. Erasing
      // invalidates the iterator, so the loop must not go on.
      fields_.erase(it);
      return B_OK;
    }
  }
  return B_ENTRY_NOT_FOUND;
}
