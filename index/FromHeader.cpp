/*
 * Splits a From value by its last character and its brackets: angle brackets are tried first,
 * parentheses only while no address has been found, and quotes are taken off the name last. The
 * pieces are views into the value until they are copied into the result.
 */
#include "index/FromHeader.h"

#include "index/Miniheader.h"

FromParts SplitFromHeader(std::string_view value) {
  FromParts parts;
  if (value.empty()) return parts;
  const char last = value.back();
  std::string_view name = value;
  std::string_view address;
  if (last == '>') {
    std::string_view rest = value.substr(0, value.size() - 1);
    size_t open = rest.find('<');
    if (open != std::string_view::npos) {
      address = rest.substr(open + 1);
      name = rest.substr(0, open);
    } else {
      name = rest;
    }
  } else if (size_t close = value.find('>'); close != std::string_view::npos) {
    // A '>' at position 0 or 1 leaves no address; at 0, close - 1 would wrap around.
    address = close > 1 ? value.substr(1, close - 1) : std::string_view();
    name = value.substr(close + 1);
  }
  if (address.empty()) {
    size_t open = name.find('(');
    if (last == ')' && open != std::string_view::npos) {
      address = name.substr(0, open);
      name = name.substr(open + 1);
      // The name ends at the first ')', so "a (b (c))" gives the name "b (c".
      name = name.substr(0, name.find(')'));
    } else if (!name.empty() && name.front() == '(') {
      size_t close = name.find(')');
      if (close != std::string_view::npos) {
        address = name.substr(close + 1);
        name = name.substr(1, close - 1);
      }
    }
  }
  // Text outside the quotes is dropped, including the blank before '<'. Without a closing quote
  // the rest of the name is kept.
  if (size_t quote = name.find('"'); quote != std::string_view::npos) {
    name = name.substr(quote + 1);
    name = name.substr(0, name.find('"'));
  }
  parts.name = name;
  parts.address = address;
  return parts;
}

void SplitFromInto(std::string_view value, char* author, size_t authorCapacity, char* email,
                   size_t emailCapacity) {
  FromParts parts = SplitFromHeader(value);
  CopyField(author, authorCapacity, parts.name);
  CopyField(email, emailCapacity, parts.address);
}
