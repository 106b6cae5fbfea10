/*
 * Keeps the latest state of each indicator section and counts the requests. Show, place, turn and
 * scale each go through at(), so one call counts once and changes one field.
 */
#include "host/headless/recording_aim.hpp"

namespace host {

void RecordingAim::drop_focus() {
  ++focus_drops;
  focused.reset();
}

RecordingAim::Section& RecordingAim::at(std::int64_t part, std::int64_t section) {
  ++section_requests;
  // Creates an empty section on first use; the reference holds until clear_sections().
  return sections[{part, section}];
}

void RecordingAim::show_section(std::int64_t part, std::int64_t section, bool shown) {
  at(part, section).shown = shown;
}

void RecordingAim::place_section(std::int64_t part, std::int64_t section, double x, double y,
                                 double z) {
  at(part, section).position = WorldXYZ{x, y, z};
}

void RecordingAim::turn_section(std::int64_t part, std::int64_t section, double x, double y) {
  at(part, section).direction = Direction{x, y};
}

void RecordingAim::scale_section(std::int64_t part, std::int64_t section, double height_scale,
                                 double width_scale) {
  at(part, section).scale = Scale{height_scale, width_scale};
}

void RecordingAim::clear_sections() {
  // Focus drops and indicator turns are kept.
  sections.clear();
  section_requests = 0;
}

}  // namespace host
