// The guarded callback tables (`game_events`, `ui_events`).
#pragma once

#include <cstdint>
#include <utility>

#include "framework/guard/guarded_call.hpp"
#include "lua/api.hpp"

namespace framework {

// Per-state count of guarded calls, the two frame callbacks excluded.
struct CallbackCounter {
  std::int64_t calls = 0;
};

// A native function a guard may call knowing that it is one: while it runs
// as a guard's function, the guard's protected call is the one that
// reports its errors, so it may make its last call of a Lua function
// unprotected instead of protecting it a second time.
//
// The host's call of such a guard may skip the native's own frame: with
// `direct` set, it goes there first, with the native's closure on top and
// its `nargs` arguments just below it. `direct` either does what the
// function would (its calls of Lua functions guarded as `guarded_call`
// guards) and returns true, leaving what it pushed for the caller to clear,
// or leaves the stack as it found it and returns false, and the function is
// called as usual. It runs outside any protected call, so it makes only API
// calls that cannot raise.
struct GuardedNative {
  lua_CFunction function = nullptr;
  bool (*direct)(lua_State* L, int nargs) = nullptr;
  bool armed = false;  // a guard is about to call `function`
};

// Makes `function` (with its host-side shortcut `direct`, or none) the
// state's guard-aware native.
void set_guarded_native(lua_State* L, lua_CFunction function, bool (*direct)(lua_State*, int) = nullptr);

// The state's record of its guard-aware native; its address stays the same
// for the life of the state, so the native may keep it (an upvalue) and ask
// it without looking it up.
GuardedNative& guarded_native(lua_State* L);

// Called first thing by the guard-aware native: whether this call of it is
// a guard's call of its function (asking ends that).
inline bool called_by_guard(GuardedNative& native) { return std::exchange(native.armed, false); }

// Pushes a new guarded callback table (`safe_callback`).
void safe_callback(lua_State* L);

}  // namespace framework
