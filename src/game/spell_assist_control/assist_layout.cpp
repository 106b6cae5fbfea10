/*
 * Turns an indicator's stored sizes and one aim into a placement for each section. `lay_out` asks
 * `current_sizes` once for the sizes at the given time, then sends each section to `lay_merged` or
 * `lay_single` by its part's merged flag. `set_sizes` has to fill the indicator first, because the
 * growth starts from the fractions it stores, and `merged_lengths` depends on the section sizes
 * kept in `merged`. The functions keep no state between calls; what they share travels in their
 * arguments.
 */
#include "game/spell_assist_control/assist_layout.hpp"

#include <cmath>

namespace game::assist {

namespace {

double finite(double value) { return std::isfinite(value) ? value : 0; }

// a / b, or 0 when b is 0 or the quotient is not finite.
double ratio(double a, double b) {
  if (b == 0) return 0;
  return finite(a / b);
}

// Linear growth from `full * rate` at time 0 to `full` at `grow_time`. With full 600, rate 0.5 and
// time 0.25 of 1, it gives 600 * (0.5 + 0.25 * 0.5) = 375.
double grown(double full, double rate, double time, double grow_time) {
  return finite(full * (rate + ratio(time, grow_time) * (1 - rate)));
}

// `number` counts from 1 and must not be 0, since the index is `number - 1`. A section past the
// stored ones has size 0, which `ratio` then turns into a scale of 0.
SectionSize merged_size(const Indicator& indicator, std::size_t number) {
  return number <= indicator.merged.size() ? indicator.merged[number - 1] : SectionSize{};
}

Point finite(const Point& p) { return {finite(p.x), finite(p.y), finite(p.z)}; }
Vec2 finite(const Vec2& v) { return {finite(v.x), finite(v.y)}; }

// One section of a merged part: its place along the aim and its scales.
void lay_merged(const Indicator& indicator, const Sizes& sizes, const Aim& aim,
                std::int64_t section, SectionOut& out) {
  // Leaves `placed` false and the direction empty, so the caller only sets whether the section is
  // shown.
  if (section > 3) return;
  const Lengths lengths = merged_lengths(indicator, sizes);
  // The angle points away from the aim and `along` subtracts, so a positive `h` moves from the
  // unit towards the aim. Going through the angle also makes the step independent of the
  // direction's length, which for the mouse is the raw distance.
  const double angle = std::atan2(-aim.direction.y, -aim.direction.x);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  auto along = [&](double h) { return Point{aim.unit.x - c * h, aim.unit.y - s * h, aim.unit.z}; };
  const SectionSize size = merged_size(indicator, static_cast<std::size_t>(section));
  out.placed = true;
  out.direction = aim.direction;
  out.width_scale = ratio(sizes.width, size.width);
  if (section == 1) {
    out.position = aim.unit;
    out.height_scale = ratio(lengths.start, size.height);
  } else if (section == 2) {
    // The centre starts where the start section ends. When start and end together exceed the
    // distance, the centre length is negative, and its scale is held at 0 so the picture does not
    // flip.
    out.position = along(lengths.start);
    const double height = ratio(lengths.centre, size.height);
    out.height_scale = height > 0 ? height : 0;
  } else {
    // The end stands its own length short of the distance: distance 500 and end length 80 put it
    // 420 from the unit.
    out.position = along(sizes.distance - lengths.end);
    out.height_scale = ratio(lengths.end, size.height);
  }
}

// A fixed part shows the cast range around the unit, scaled alike both ways and never turned. A
// movable one is stretched by distance and width, and a circle uses the height scale for both.
void lay_single(const Indicator& indicator, const Sizes& sizes, const Aim& aim, const PartIn& part,
                const SectionIn& in, SectionOut& out) {
  out.placed = true;
  if (!part.movable) {
    out.position = aim.unit;
    out.height_scale = out.width_scale = ratio(sizes.range, in.height);
    return;
  }
  out.height_scale = ratio(sizes.distance, in.height);
  out.width_scale = indicator.shape == 1 ? out.height_scale : ratio(sizes.width, in.width);
  // A section's own movement wins even when it is 0; only an absent one falls back to the
  // indicator's.
  const double movement = in.movement.value_or(indicator.movement_type);
  if (movement == 1) {
    out.position = aim.target;
  } else {
    out.position = aim.unit;
    out.direction = aim.direction;
  }
}

}  // namespace

void set_sizes(Indicator& indicator, const SkillSizes& sizes) {
  indicator.range = finite(sizes.range);
  indicator.distance = finite(sizes.distance);
  indicator.width = finite(sizes.width);
  const double range = indicator.range;
  const double distance = indicator.distance;
  const double width = indicator.width;
  // An absent initial value counts as the full size, so the fraction is 1 and nothing grows. Range
  // 600 with initial range 300 gives 0.5.
  indicator.range_rate = range == 0 ? 0 : ratio(sizes.initial_range.value_or(range), range);
  indicator.distance_rate =
      distance > 0 ? ratio(sizes.initial_distance.value_or(distance), distance) : 1;
  indicator.width_rate = width > 0 ? ratio(sizes.initial_width.value_or(width), width) : 1;
}

Sizes current_sizes(const Indicator& indicator, double time) {
  Sizes sizes{indicator.range, indicator.distance, indicator.width};
  // At or after the grow time the full sizes stand. A grow time of 0 therefore gives full sizes at
  // time 0, without reaching the division.
  if (time < indicator.grow_time) {
    sizes.range = grown(sizes.range, indicator.range_rate, time, indicator.grow_time);
    sizes.distance = grown(sizes.distance, indicator.distance_rate, time, indicator.grow_time);
    sizes.width = grown(sizes.width, indicator.width_rate, time, indicator.grow_time);
  }
  return sizes;
}

Lengths merged_lengths(const Indicator& indicator, const Sizes& sizes) {
  if (indicator.merged.empty()) return {};
  const SectionSize start = merged_size(indicator, 1);
  const SectionSize end = merged_size(indicator, 3);
  Lengths lengths;
  // Start and end keep their picture's proportions as the width changes: a picture 20 high and 40
  // wide at width 80 is 40 long. The centre takes what is left of the distance and can be
  // negative.
  lengths.start = ratio(start.height * sizes.width, start.width);
  lengths.end = ratio(end.height * sizes.width, end.width);
  lengths.centre = finite(sizes.distance - lengths.start - lengths.end);
  return lengths;
}

Point aim_point(Operation operation, const Host& host, double range, double distance) {
  if (operation == Operation::mouse) return finite(Point{host.mouse_world.x, host.mouse_world.y, host.unit.z});
  // With the unit at x 100, stick (1, 0), range 600 and deflection 0.5, the aim point lies at x
  // 400.
  const double reach = range > 0 ? range : distance;
  return finite(Point{host.unit.x + host.stick.x * reach * host.deflection,
                      host.unit.y + host.stick.y * reach * host.deflection, host.unit.z});
}

Aim aim_of(Operation operation, const Host& host, const Indicator& indicator,
           const std::optional<Preset>& preset) {
  Aim aim;
  aim.unit = finite(host.unit);
  // A preset overrides both operation types. Its direction is used as given, so the target lies
  // `distance` times the direction's length away.
  if (preset) {
    aim.direction = finite(preset->direction);
    aim.target = finite(Point{aim.unit.x + aim.direction.x * preset->distance,
                              aim.unit.y + aim.direction.y * preset->distance, aim.unit.z});
    return aim;
  }
  aim.target = aim_point(operation, host, indicator.range, indicator.distance);
  aim.direction = operation == Operation::mouse
                      ? finite(Vec2{host.mouse_world.x - aim.unit.x, host.mouse_world.y - aim.unit.y})
                      : finite(host.stick);
  return aim;
}

std::vector<SectionOut> lay_out(const Indicator& indicator, const std::vector<PartIn>& parts,
                                const Aim& aim, double time, bool activated) {
  const Sizes sizes = current_sizes(indicator, finite(time));
  std::vector<SectionOut> laid;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const PartIn& part = parts[p];
    for (std::size_t q = 0; q < part.sections.size(); ++q) {
      SectionOut out;
      // Parts and sections are numbered from 1 towards the host, while the vectors count from 0.
      out.part = static_cast<std::int64_t>(p + 1);
      out.section = static_cast<std::int64_t>(q + 1);
      if (part.merged) {
        lay_merged(indicator, sizes, aim, out.section, out);
      } else {
        lay_single(indicator, sizes, aim, part, part.sections[q], out);
      }
      out.position = finite(out.position);
      out.height_scale = finite(out.height_scale);
      out.width_scale = finite(out.width_scale);
      // Fixed parts are shown at once; movable ones wait until the indicator is activated.
      out.shown = !part.movable || activated;
      laid.push_back(out);
    }
  }
  return laid;
}

}  // namespace game::assist
