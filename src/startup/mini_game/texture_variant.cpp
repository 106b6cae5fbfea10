/*
 * Picks the package to load by plain string rules over the given facts; nothing is loaded here.
 */
#include "startup/mini_game/texture_variant.hpp"

namespace startup::mini_game {

std::optional<std::string> high_definition(std::string_view name) {
  if (name == "wq") return std::string("wq_hd");
  return std::nullopt;
}

Variant texture_variant(std::string_view name, const VariantFacts& facts) {
  const bool web_texture = facts.web_texture == "true" || facts.web_texture == "1";
  if (web_texture && (facts.wx_map == name || facts.wx_lobby == name)) return {std::string(name) + "_wt"};
  if (auto hd = high_definition(name)) {
    // Off an iOS web page the screen is not asked, so "wq" gives "wq_hd" even with mini_android;
    // on one, an unset or false hd_screen falls through to the rules below.
    if (!facts.web_ios || (facts.hd_screen && facts.hd_screen())) return {std::move(*hd), true};
  }
  if (facts.mini_android) return {std::string(name) + "_etc"};
  if (facts.mini_ios) return {std::string(name) + "_pvr"};
  return {std::string(name)};
}

}  // namespace startup::mini_game
