/*
 * Reduces two optional strings and a fallback to one checked address: `choose` cuts the
 * environment text with `between_slashes`, tests the result with `acceptable`, then lets the
 * server value override it. It holds no state, so a caller may repeat the choice freely.
 */
#include "lobby/ip/ip.hpp"

#include <algorithm>

#ifndef CLIENT_DEFAULT_ENTRANCE
#error "CLIENT_DEFAULT_ENTRANCE must name the default entrance"
#endif

namespace lobby::ip {

std::string_view default_entrance() { return CLIENT_DEFAULT_ENTRANCE; }

std::optional<std::string> between_slashes(std::string_view environment) {
  const auto first = environment.find('/');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = environment.find('/', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  // For "a/bc/d" the slashes sit at 1 and 4, so this takes 2 characters from 2: "bc".
  return std::string(environment.substr(first + 1, second - first - 1));
}

bool acceptable(std::string_view address) {
  const bool characters = std::all_of(address.begin(), address.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
  });
  // `all_of` holds for empty text, so an empty address is accepted.
  return characters && address != "." && address.find("..") == std::string_view::npos;
}

Choice choose(const Sources& sources, std::string_view fallback) {
  Choice choice;
  if (sources.environment) {
    choice.from_environment = between_slashes(*sources.environment);
    choice.address = choice.from_environment;
  } else {
    choice.address = std::string(fallback);
  }
  if (choice.address && !acceptable(*choice.address)) {
    choice.refused.emplace_back("environment");
    choice.address = std::string(fallback);
  }
  if (sources.server) {
    if (acceptable(*sources.server)) {
      choice.address = sources.server;
    } else {
      choice.refused.emplace_back("server");
      // A refused server value also discards a good environment address.
      choice.address = std::string(fallback);
    }
  }
  return choice;
}

}  // namespace lobby::ip
