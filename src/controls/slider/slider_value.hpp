// A slider's number, without Lua: keeping a value inside its range (which
// may run backwards) and on its step grid, the fill share of the track, the
// value under the pointer, and which new ranges and steps take effect.
#pragma once

namespace controls::slider {

struct Range {
  double start = 0;
  double end = 1;
};

// The value clamped to the range, then snapped to whole multiples of the
// step counted from 0 (a step not smaller than the range's width never
// snaps; the snapped value is not clamped again). A range whose ends are
// equal holds its one value.
double settle(double value, Range range, double step);

// The share of the track from its start edge up to the value:
// |(value - start) / (end - start)|; 0 for a range whose ends are equal.
double fill(double value, Range range);

// Whether a value stays as it is when its range changes to `range`:
// strictly inside an increasing range, inside or on the ends of a reversed
// one.
bool keeps(double value, Range range);

// The value at `share` of the track (not limited to 0 .. 1).
double at_share(double share, Range range);

// Whether a new step takes effect: the first step always does; a later one
// only when its size is not greater than the range's width.
bool takes_step(double step, Range range, bool had_step);

}  // namespace controls::slider
