// Scale arithmetic of the older set's line chart: the y range search that
// picks round tick values, the x-label stride, the tick label text and the
// plot's frame on the canvas.
#pragma once

#include <cstdint>
#include <string>

namespace framework::p_ui::chart {

struct Range {
  double low = 0;
  double high = 0;
  double step = 0;
};

// Round range covering [min, max] with at most `count` ticks. Values that are
// all equal are widened to the unit around them; a search that finds no end
// (counts below 3 over a range across zero) gives the two ends as its ticks.
// Non-finite input, and a range wider than the largest double, give the empty
// range {0, 0, 0}.
Range beautify_step_range(double min, double max, std::int64_t count);

struct Stride {
  std::int64_t step = 1;
  std::int64_t count = 0;
};

// Smallest row stride giving at most `max_count` labels over `rows` rows
// (the first row always labelled). A max_count below 1 counts as 1.
Stride label_stride(std::int64_t rows, std::int64_t max_count);

// Most ticks or labels on one axis, whatever the settings or the data: the
// count settings are refused above it and the tick rows are cut to it.
inline constexpr std::int64_t kMaxTicks = 100;

// Number of ticks of a range: (high - low) / step to the nearest whole
// number, plus 1, at most kMaxTicks; 0 for an empty range.
std::int64_t tick_count(const Range& range);

// A tick value as text: whole numbers without a fraction, others with 14
// significant digits and no trailing zeros.
std::string tick_text(double value);

// The plot on a canvas: the axes' corner and the axes' lengths.
struct Insets {
  double y_info_width = 50;         // left of the y axis
  double x_info_height = 40;        // below the x axis
  double axis_x_right_margin = 50;  // right of the x arrow's tip
  double axis_y_top_margin = 20;    // above the y arrow's tip
  double axis_arrow_size = 10;
};

struct Frame {
  double origin_x = 0;
  double origin_y = 0;  // canvas y of the x axis; chart y grows upwards from it
  double x_length = 0;
  double y_length = 0;
};

Frame frame_of(double width, double height, const Insets& insets);

// Canvas pixels per row and per unit of value; the last row and the top tick
// stay 10 short of the arrows. Fewer than two rows, or an empty range, give 0.
double x_unit(double x_length, std::int64_t rows);
double y_unit(double y_length, const Range& range);

// Width of each x label: the axis shared by the labels, less 10; a single
// label has the whole axis.
double label_width(double x_length, std::int64_t labels);

// floor(v + 0.5), the rounding of every canvas coordinate and line width.
std::int64_t round_half_up(double value);

}  // namespace framework::p_ui::chart
