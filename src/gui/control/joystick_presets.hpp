// The ready-made virtual joysticks: which layers each builder puts
// together and the properties it presets on the body and on each layer.
#pragma once

#include <span>
#include <string_view>
#include <variant>

namespace gui::joystick {

struct Preset {
  std::string_view key;
  std::variant<bool, int, double> value;
};

struct Builder {
  std::string_view name;
  bool skill_icon;  // takes (body, background, skill_icon, slider), else (body, background, slider)
  std::span<const Preset> body, background, skill, knob;
};

std::span<const Builder> builders();

}  // namespace gui::joystick
