// A JSON string literal for a text: the quote, backslash and control bytes
// escaped (DEL included), and U+2028/U+2029 written as escapes, since they
// end a line inside older script string literals. Safe to embed in a JSON
// document and in a page script alike.
#pragma once

#include <string>
#include <string_view>

namespace host {

void append_json_string(std::string& out, std::string_view text);

inline std::string json_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_json_string(out, text);
  return out;
}

}  // namespace host
