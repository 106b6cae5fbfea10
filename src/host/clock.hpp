// The host's clocks. Every reading the framework takes goes through this
// interface, so tests and the runner can drive time themselves.
#pragma once

#include <cstdint>

namespace host {

class Clock {
 public:
  virtual ~Clock() = default;
  // Frame time: seconds of frames the host has run.
  virtual double frame_seconds() const = 0;
  // The system clock in milliseconds (wall time).
  virtual std::int64_t system_ms() const = 0;
  // The process's processor time in seconds.
  virtual double processor_seconds() const = 0;
  // A monotonic reading in milliseconds.
  virtual double monotonic_ms() const = 0;
};

}  // namespace host
