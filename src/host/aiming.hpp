// The host's skill aiming: the unit the local player controls, the two
// on-screen joysticks, the unit the aiming indicator has focused, and the
// aiming indicator itself, whose sections (by part and section number,
// both from 1) are shown or hidden, placed, turned and scaled one by one.
#pragma once

#include <cstdint>
#include <optional>

#include "host/game_state.hpp"

namespace host {

// A direction on the ground, as the host gives and takes it (not made
// unit length).
struct Direction {
  double x = 0;
  double y = 0;
};

class Aiming {
 public:
  virtual ~Aiming() = default;
  // Where the unit the local player controls stands.
  virtual WorldXYZ controlled_unit_position() = 0;
  // The skill joystick's and the movement joystick's direction, and their
  // deflection as a fraction of the full travel.
  virtual Direction spell_joystick_direction() = 0;
  virtual double spell_joystick_deflection() = 0;
  virtual Direction move_joystick_direction() = 0;
  virtual double move_joystick_deflection() = 0;
  // The unit the indicator has focused (target search), if any, and the
  // request to drop that focus.
  virtual std::optional<std::int64_t> focused_unit() = 0;
  virtual void drop_focus() = 0;
  // Turns the whole indicator to a direction.
  virtual void turn_indicator(double x, double y) = 0;
  // One section of the indicator.
  virtual void show_section(std::int64_t part, std::int64_t section, bool shown) = 0;
  virtual void place_section(std::int64_t part, std::int64_t section, double x, double y,
                             double z) = 0;
  virtual void turn_section(std::int64_t part, std::int64_t section, double x, double y) = 0;
  virtual void scale_section(std::int64_t part, std::int64_t section, double height_scale,
                             double width_scale) = 0;
};

}  // namespace host
