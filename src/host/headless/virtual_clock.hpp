// A clock that moves only when told to: frames, system time and processor
// time all advance together by the milliseconds given to `advance_ms`.
#pragma once

#include <cstdint>

#include "host/clock.hpp"

namespace host {

class VirtualClock final : public Clock {
 public:
  // System time starts at a fixed instant (2026-01-01T00:00:00Z), so a
  // reading is never 0 and every run sees the same times.
  static constexpr std::int64_t kEpochMs = 1767225600000;

  double frame_seconds() const override { return elapsed_ms_ / 1000.0; }
  std::int64_t system_ms() const override {
    return kEpochMs + static_cast<std::int64_t>(elapsed_ms_);
  }
  double processor_seconds() const override { return elapsed_ms_ / 1000.0; }
  double monotonic_ms() const override { return elapsed_ms_; }

  void advance_ms(double ms) {
    if (ms > 0) elapsed_ms_ += ms;
  }

 private:
  double elapsed_ms_ = 0;
};

}  // namespace host
