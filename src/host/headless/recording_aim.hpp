// The host's skill aiming for tests and the runner: the controlled unit's
// position, the joysticks and the focused unit are what the test sets; the
// indicator's sections keep the last shown flag, position, direction and
// scale asked for each (part, section), and every section request is
// counted.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "host/aiming.hpp"

namespace host {

class RecordingAim final : public Aiming {
 public:
  WorldXYZ controlled_unit_position() override { return unit_position; }
  Direction spell_joystick_direction() override { return spell_stick; }
  double spell_joystick_deflection() override { return spell_deflection; }
  Direction move_joystick_direction() override { return move_stick; }
  double move_joystick_deflection() override { return move_deflection; }
  std::optional<std::int64_t> focused_unit() override { return focused; }
  void drop_focus() override;
  void turn_indicator(double x, double y) override { indicator_turns.push_back({x, y}); }
  void show_section(std::int64_t part, std::int64_t section, bool shown) override;
  void place_section(std::int64_t part, std::int64_t section, double x, double y,
                     double z) override;
  void turn_section(std::int64_t part, std::int64_t section, double x, double y) override;
  void scale_section(std::int64_t part, std::int64_t section, double height_scale,
                     double width_scale) override;

  // What the host answers.
  WorldXYZ unit_position;
  Direction spell_stick;
  double spell_deflection = 0;
  Direction move_stick;
  double move_deflection = 0;
  std::optional<std::int64_t> focused;  // dropped by drop_focus

  // A section as last asked; what was never asked stays empty.
  struct Scale {
    double height = 0;
    double width = 0;
  };
  struct Section {
    std::optional<bool> shown;
    std::optional<WorldXYZ> position;
    std::optional<Direction> direction;
    std::optional<Scale> scale;
  };
  // By (part, section).
  std::map<std::pair<std::int64_t, std::int64_t>, Section> sections;
  int section_requests = 0;  // every show, place, turn and scale
  std::vector<Direction> indicator_turns;
  int focus_drops = 0;

  // Forgets the sections and their count.
  void clear_sections();

 private:
  Section& at(std::int64_t part, std::int64_t section);
};

}  // namespace host
