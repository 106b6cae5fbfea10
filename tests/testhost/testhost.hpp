#pragma once

#include "host/headless/loggers.hpp"
#include "runner/run.hpp"

namespace testhost {

// Per-state: the run being tested and the lines it logged.
struct Host {
  runner::RunContext* run = nullptr;
  host::CaptureLogger* logs = nullptr;
};

int open(lua_State* L);

}  // namespace testhost
