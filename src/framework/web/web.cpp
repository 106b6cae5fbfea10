#include "framework/web/web.hpp"

#include <array>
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

}  // namespace framework::web
