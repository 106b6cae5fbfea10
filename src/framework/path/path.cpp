#include "framework/path/path.hpp"

namespace framework::path {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the run of letters and digits ending just before `end` holds a
// letter: then some letter starts a prefix that reaches `end`.
bool letter_run_before(std::string_view text, size_t end) {
  for (size_t i = end; i > 0 && (is_letter(text[i - 1]) || is_digit(text[i - 1])); --i) {
    if (is_letter(text[i - 1])) return true;
  }
  return false;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool is_absolute(std::string_view text, bool windows) {
  if (text.empty()) return false;
  if (!windows) return text.front() == '/';
  for (size_t at = text.find(":/"); at != std::string_view::npos; at = text.find(":/", at + 1)) {
    if (letter_run_before(text, at)) return true;
  }
  return false;
}

std::string_view last_part(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && is_separator(text[end - 1])) --end;
  if (end == 0) return text;
  size_t start = end;
  while (start > 0 && !is_separator(text[start - 1])) --start;
  return text.substr(start, end - start);
}

}  // namespace framework::path
