// Scale arithmetic of the older set's line chart: the y range search that
// picks round tick values, the x-label stride and the tick label text.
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
// (tiny counts) stops after a bounded number of decades with its best range.
// Non-finite input gives the empty range {0, 0, 0}.
Range beautify_step_range(double min, double max, std::int64_t count);

struct Stride {
  std::int64_t step = 1;
  std::int64_t count = 0;
};

// Smallest row stride giving at most `max_count` labels over `rows` rows
// (the first row always labelled). A max_count below 1 counts as 1.
Stride label_stride(std::int64_t rows, std::int64_t max_count);

// Number of ticks of a range: (high - low) / step to the nearest whole
// number, plus 1; 0 for an empty range.
std::int64_t tick_count(const Range& range);

// A tick value as text: whole numbers without a fraction, others with 14
// significant digits and no trailing zeros.
std::string tick_text(double value);

}  // namespace framework::p_ui::chart
