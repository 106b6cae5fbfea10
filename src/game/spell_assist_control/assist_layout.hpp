// The skill aiming indicator's geometry: the aim point, the starting
// fractions, the sizes growing over the grow time, and where each section
// of the indicator's parts stands, which way it points, how far it is
// stretched and whether it is shown. Plain numbers in, plain numbers out:
// every number the layout gives is finite (a quotient by 0, or anything
// that overflowed, is 0), so nothing here fails, whatever the data holds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace game::assist {

struct Vec2 {
  double x = 0;
  double y = 0;
};

struct Point {
  double x = 0;
  double y = 0;
  double z = 0;
};

enum class Operation { mouse = 1, joystick = 2 };

// The picture size of a section of a merged part (0 where not given).
struct SectionSize {
  double height = 0;
  double width = 0;
};

// What one control event sets up, from the skill's data.
struct Indicator {
  double movement_type = -1;  // 1 follow; anything else rotation
  double shape = 0;           // 1 circle
  double grow_time = 0;
  double range = 0;     // cast range
  double distance = 0;  // the movable indicator's size
  double width = 0;
  double range_rate = 0, distance_rate = 0, width_rate = 0;  // starting fractions
  // By section number from 1 (index 0 is section 1): the sizes of the
  // merged part's sections; empty when there is no merged part.
  std::vector<SectionSize> merged;
};

// The skill data at level 1; an absent initial value is nothing.
struct SkillSizes {
  double range = 0, distance = 0, width = 0;
  std::optional<double> initial_range, initial_distance, initial_width;
};

// Sets the indicator's full sizes and starting fractions.
void set_sizes(Indicator& indicator, const SkillSizes& sizes);

// The sizes at `time` of the grow time.
struct Sizes {
  double range = 0, distance = 0, width = 0;
};
Sizes current_sizes(const Indicator& indicator, double time);

// The lengths of the merged arrow's start, centre and end at these sizes
// (all 0 without stored section sizes).
struct Lengths {
  double start = 0, centre = 0, end = 0;
};
Lengths merged_lengths(const Indicator& indicator, const Sizes& sizes);

// What the host reports for one aim.
struct Host {
  Point unit;         // the controlled unit
  Point mouse_world;  // the world position under the mouse (x, y)
  Vec2 stick;         // the skill joystick's direction
  double deflection = 0;
};

// The aim point of an operation type: the mouse's world position (the
// unit's z), or the unit moved along the joystick by its deflection of the
// cast range (the size when the range is 0 or less).
Point aim_point(Operation operation, const Host& host, double range, double distance);

struct Preset {
  Vec2 direction;
  double distance = 0;
};

// The aim an update lays out: the aim point and the direction.
struct Aim {
  Point unit;
  Point target;
  Vec2 direction;
};
Aim aim_of(Operation operation, const Host& host, const Indicator& indicator,
           const std::optional<Preset>& preset);

// A section of a part of the indicator's record.
struct SectionIn {
  double height = 0;
  double width = 0;
  std::optional<double> movement;  // replaces the indicator's
};

struct PartIn {
  bool merged = false;
  bool movable = false;
  std::vector<SectionIn> sections;
};

// What the host is asked for one section, in this order: place (when
// `placed`), turn (when there is a direction), scale (when `placed`), then
// show or hide.
struct SectionOut {
  std::int64_t part = 0;
  std::int64_t section = 0;
  bool placed = false;
  Point position;
  std::optional<Vec2> direction;
  double height_scale = 0;
  double width_scale = 0;
  bool shown = false;
};

// Lays out every section of `parts` in list order for `time` (a time that
// is not finite counts as 0). Sections of a merged part after the third
// are only shown or hidden; of a merged part with fewer than three, the
// missing ones count as 0 long.
std::vector<SectionOut> lay_out(const Indicator& indicator, const std::vector<PartIn>& parts,
                                const Aim& aim, double time, bool activated);

}  // namespace game::assist
