// The texture variant of a package: the package that a platform loads in
// place of the one named (web textures, the high-definition pair, the
// mini-games' compressed textures).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace startup::mini_game {

struct VariantFacts {
  std::optional<std::string> web_texture;  // the launch arguments, when given
  std::optional<std::string> wx_map;
  std::optional<std::string> wx_lobby;
  bool web_ios = false;       // a web page on iOS
  bool mini_android = false;  // a WeChat or QQ mini-game on Android
  bool mini_ios = false;      // a WeChat or QQ mini-game on iOS
  // Whether the page reports the 414 x 896 screen; asked only on a web page
  // on iOS, for a package with a high-definition one.
  std::function<bool()> hd_screen;
};

struct Variant {
  std::string name;
  bool high_definition = false;  // the high-definition package was chosen
};

// The high-definition package of a name, if it has one.
std::optional<std::string> high_definition(std::string_view name);

// The first rule that applies: web textures, the high-definition package,
// the Android and the iOS mini-game textures, else the name itself.
Variant texture_variant(std::string_view name, const VariantFacts& facts);

}  // namespace startup::mini_game
