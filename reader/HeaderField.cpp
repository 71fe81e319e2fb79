#include "reader/HeaderField.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool StartsWithHeaderName(std::string_view line, std::string_view name) {
  if (line.size() < name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (Lower(line[i]) != Lower(name[i])) return false;
  }
  return true;
}

HeaderField FindHeaderField(std::string_view headers, std::string_view name) {
  constexpr size_t npos = std::string_view::npos;
  HeaderField field;
  size_t at = 0;
  while (at < headers.size() && !StartsWithHeaderName(headers.substr(at), name)) {
    const size_t lf = headers.find('\n', at);
    if (lf == npos) return field;
    at = lf + 1;
  }
  if (at >= headers.size()) return field;
  field.start = at;
  size_t value = at + name.size();
  if (value < headers.size() && headers[value] == ' ') ++value;
  size_t end = headers.find('\n', value);
  field.lineEnded = end != npos;
  field.line = headers.substr(value, (end == npos ? headers.size() : end) - value);
  while (end != npos && end + 1 < headers.size() &&
         (headers[end + 1] == ' ' || headers[end + 1] == '\t')) {
    end = headers.find('\n', end + 1);
  }
  field.foldedEnded = end != npos;
  field.folded = headers.substr(value, (end == npos ? headers.size() : end) - value);
  return field;
}

std::string UnfoldHeaderValue(std::string_view folded) {
  std::string value;
  value.reserve(folded.size());
  for (size_t i = 0; i < folded.size(); ++i) {
    if (folded[i] == '\n' || (folded[i] == '\r' && i + 1 < folded.size() && folded[i + 1] == '\n')) {
      continue;
    }
    value += folded[i];
  }
  return value;
}
