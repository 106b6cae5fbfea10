#include "framework/web/web.hpp"

#include <array>
#include <cstdio>
#include <utility>

namespace framework::web {

std::optional<int> sdk_type(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, int>, 3> kTypes = {{
      {"zorrim", 2},
      {"plindor", 3},
      {"qqzone", 8},
  }};
  for (const auto& [sdk, type] : kTypes) {
    if (sdk == name) return type;
  }
  return std::nullopt;
}

std::optional<std::string> sdk_from_address(std::string_view address) {
  if (address.find("qqopenapp") != std::string_view::npos) return "qqzone";
  for (size_t slashes = address.find("//"); slashes != std::string_view::npos;
       slashes = address.find("//", slashes + 2)) {
    const size_t start = slashes + 2;
    const size_t dot = address.find('.', start);
    if (dot == std::string_view::npos) break;  // no later "//" has a "." after it either
    const std::string_view name = address.substr(start, dot - start);
    if (name != "www") return std::string(name);
  }
  return std::nullopt;
}

std::optional<std::string> token(std::string_view address) {
  const size_t mark = address.find('?');
  if (mark == std::string_view::npos || mark + 1 == address.size()) return std::nullopt;
  return std::string(address.substr(mark + 1));
}

std::string_view loggable_address(std::string_view address) {
  return address.substr(0, address.find_first_of("?#"));
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xa8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
          // U+2028 and U+2029 end a line inside older script string literals.
          out += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace framework::web
