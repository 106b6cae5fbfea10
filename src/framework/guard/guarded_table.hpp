// The guarded callback tables (`game_events`, `ui_events`).
#pragma once

#include <cstdint>

#include "framework/guard/guarded_call.hpp"
#include "lua/api.hpp"

namespace framework {

// Per-state count of guarded calls, the two frame callbacks excluded.
struct CallbackCounter {
  std::int64_t calls = 0;
};

// Pushes a new guarded callback table (`safe_callback`).
void safe_callback(lua_State* L);

}  // namespace framework
