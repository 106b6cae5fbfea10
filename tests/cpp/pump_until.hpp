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
