// The host's built-in control types: their names, the order they are
// registered in, the properties each follows beyond the common ones, and
// the small rules of their create functions that need no script values.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace gui::templates {

// What a type's create function does beyond following its own properties.
enum class Special {
  none,
  input,     // font record; always hears focus, focus loss and input
  label,     // font record; editor metadata
  panel,     // repeated rows
  progress,  // bound progress values rounded to the template's step
  scene,     // `independent` and the record properties
  slider,    // one listener child
};

struct ControlType {
  std::string_view name;
  std::span<const std::string_view> own;  // followed in this order
  Special special = Special::none;
};

// Every type, in the order of registration (`webview` last).
std::span<const ControlType> all_types();
// The types a state registers: `webview` only outside a game state.
std::vector<const ControlType*> registered_types(bool game_state);
const ControlType* find_type(std::string_view name);

// The record properties of a scene, in the order they are set up.
std::span<const std::string_view> scene_records();

// A bound progress value at the template's precision: floor(v / step + 0.5) * step.
double round_progress(double value, double step);
inline constexpr double kDefaultProgressStep = 0.01;

// Font sizes go to the host as whole numbers, rounded up.
double host_font_size(double size);
inline constexpr int kDefaultFontSize = 14;

// The name and layout of the listener layer a slider adds to itself.
inline constexpr std::string_view kListenerType = "virtual_joystick_listener";
inline constexpr std::string_view kListenerName = "vj_listener";

}  // namespace gui::templates
