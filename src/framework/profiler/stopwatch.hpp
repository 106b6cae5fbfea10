// A millisecond stopwatch that can be stopped and started again and adds up
// its running time. Readings come from the caller, so it is clock-agnostic.
#pragma once

#include <cstdint>

namespace framework {

struct Stopwatch {
  std::int64_t used = 0;
  std::int64_t last = 0;  // the reading at the last start; 0 when not running
  bool finished = false;

  void start(std::int64_t now) {
    finished = false;
    last = now;
  }

  // A stopwatch that was never started (last 0) adds nothing.
  void finish(std::int64_t now) {
    if (finished) return;
    finished = true;
    if (last != 0) used += now - last;
    last = 0;
  }

  std::int64_t elapse(std::int64_t now) const { return now - last; }

  void reset(std::int64_t now) {
    used = 0;
    last = 0;
    start(now);
  }
};

}  // namespace framework
