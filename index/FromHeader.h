// Splitting a From header into the author's display name and e-mail address.
#pragma once

#include <string>
#include <string_view>

struct FromParts {
  std::string name;     // stored as the record's author
  std::string address;  // matched against the kill file; empty when none was found
};

// Splits the value of a From header (CR and LF already removed) in the forms
// NAME <ADDR>, "NAME" <ADDR>, ADDR (NAME), (NAME) ADDR, <ADDR> and ADDR. Blanks are kept as
// they stand: "NAME <ADDR>" gives the name "NAME " with its blank.
FromParts SplitFromHeader(std::string_view value);

// SplitFromHeader, with the name cut into `author` and the address into `email`
// (`authorCapacity` and `emailCapacity` bytes, NUL included).
void SplitFromInto(std::string_view value, char* author, size_t authorCapacity, char* email,
                   size_t emailCapacity);
