// Runs a pump, as the frame loop would, until a condition holds or a limit
// passes: for services whose work finishes on another thread.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "host/pump.hpp"

namespace testing_support {

inline bool pump_until(host::Pump& pump, const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pump.run(16);
  }
  return true;
}

}  // namespace testing_support

#include "host/frame_driver.hpp"

namespace testing_support {

// Frames of `ms` on the virtual clock, each after a short real pause (for
// the work the file jobs and loopback servers do on threads of their own),
// until a condition holds or a real-time limit passes.
inline bool frames_until(host::FrameDriver& driver, const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(20), double ms = 10) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    driver.frame(ms);
  }
  return true;
}

}  // namespace testing_support
