// The arithmetic of the settings: which phone tier a saved height marks,
// the logic view a tier gives, and what a click on a bar picks.
#pragma once

#include <optional>
#include <vector>

namespace startup::settings {

// The tier (index into `heights`, list order) marked for a saved height:
// the first equal to it, else the highest below it; none when every tier
// is above it.
std::optional<size_t> marked_tier(const std::vector<double>& heights, double saved);

struct View {
  double width = 0;
  double height = 0;
};

// The logic view at start for a saved tier on a device: the tier is the
// height of a device wider than high, else its width; the other side keeps
// the device's proportion. None for a device with a side below 1.
std::optional<View> start_view(double device_width, double device_height, double tier);

// The window size (1 to `slices`) of a click at `x` across the size bar:
// a border goes to the lower slice; outside 0 to 1 (or NaN) picks none.
std::optional<int> slice_at(double x, int slices);

// The middle of slice `index` (from 1) of `slices`.
double slice_middle(int index, int slices);

// The notch bar's share for a click at `x`: clamped into 0 to 1 (NaN as
// 0), cut down to whole hundredths.
double notch_share(double x);

// A volume bar's volume for a click at `x`: floor(x * 100), kept in 0 to
// 100 (NaN as 0).
int volume_at(double x);

}  // namespace startup::settings
