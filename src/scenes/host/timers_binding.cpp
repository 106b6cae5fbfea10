// The host's own timers as scripts see them: `timer` (delay, callback) and
// `loop` (period, callback) give a handle with `remove`; `wait` (delay)
// suspends the calling coroutine for that time. They run on the
// milliseconds the pump hands the host each frame, under the guarded call.
#include <cmath>
#include <vector>

#include "framework/co/co_binding.hpp"
#include "framework/guard/guarded_call.hpp"
#include "framework/support/kept.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "scenes/host/host_binding.hpp"
#include "scenes/host/timer_queue.hpp"

namespace scenes {

namespace {

constexpr const char* kHandle = "host timer";

struct HostTimers {
  TimerQueue queue;
  lua::Anchors anchors;
  std::vector<int> callbacks;  // by slot: the anchor of the timer's callback
  double pending_ms = 0;       // the part of a millisecond not yet counted
  host::Pump::Registration step;
};

void run_due(host::ScriptState& state, double ms) {
  lua_State* L = state.lua();
  auto& timers = state.data<HostTimers>();
  timers.pending_ms += ms;
  const double whole = std::floor(timers.pending_ms);
  timers.pending_ms -= whole;
  timers.queue.advance(static_cast<std::int64_t>(whole), [&](TimerHandle handle, bool last) {
    if (!lua_checkstack(L, 3)) return;
    if (last) {
      timers.anchors.take(L, timers.callbacks[handle.slot]);
      timers.callbacks[handle.slot] = 0;
    } else {
      timers.anchors.push(L, timers.callbacks[handle.slot]);
    }
    framework::guarded_call(L, 0);
  });
}

HostTimers& timers_of(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  auto& timers = state.data<HostTimers>();
  if (!timers.step) {
    timers.step = state.services().pump.add([&state](double ms) { run_due(state, ms); });
  }
  return timers;
}

std::int64_t check_ms(lua_State* L, int index, const char* what) {
  return lua::check_whole(L, luaL_checknumber(L, index), 0, TimerQueue::kMaxMs, what);
}

TimerHandle* check_handle(lua_State* L, int index) {
  if (!framework::has_kept_metatable(L, index, kHandle)) luaL_typeerror(L, index, kHandle);
  return static_cast<TimerHandle*>(lua_touserdata(L, index));
}

// handle:remove(): ends the timer; nothing when it has ended already.
int remove_timer(lua_State* L) {
  const TimerHandle handle = *check_handle(L, 1);
  auto& timers = timers_of(L);
  if (timers.queue.remove(handle)) {
    timers.anchors.release(L, timers.callbacks[handle.slot]);
    timers.callbacks[handle.slot] = 0;
  }
  return 0;
}

int handle_alive(lua_State* L) {
  lua_pushboolean(L, timers_of(L).queue.live(*check_handle(L, 1)));
  return 1;
}

void push_handle(lua_State* L, TimerHandle handle) {
  *static_cast<TimerHandle*>(lua_newuserdatauv(L, sizeof(TimerHandle), 0)) = handle;
  if (framework::push_kept_metatable(L, kHandle)) {
    lua_newtable(L);
    lua::push<remove_timer>(L);
    lua_setfield(L, -2, "remove");
    lua::push<handle_alive>(L);
    lua_setfield(L, -2, "alive");
    lua_setfield(L, -2, "__index");
  }
  lua_setmetatable(L, -2);
}

int add_timer(lua_State* L, bool repeating) {
  const std::int64_t ms = check_ms(L, 1, repeating ? "the period" : "the delay");
  luaL_checktype(L, 2, LUA_TFUNCTION);
  auto& timers = timers_of(L);
  const TimerHandle handle = timers.queue.add(ms, repeating ? ms : 0);
  if (timers.callbacks.size() <= handle.slot) timers.callbacks.resize(handle.slot + 1, 0);
  timers.callbacks[handle.slot] = timers.anchors.hold(L, 2);
  push_handle(L, handle);
  return 1;
}

// timer(delay ms, callback) -> handle
int host_timer(lua_State* L) { return add_timer(L, false); }
// loop(period ms, callback) -> handle
int host_loop(lua_State* L) { return add_timer(L, true); }

// wait(delay ms): inside a coroutine, returns after that time.
int host_wait(lua_State* L) {
  check_ms(L, 1, "the delay");
  lua_settop(L, 1);
  lua::push<host_timer>(L);
  lua_insert(L, 1);
  return framework::await_call(L);
}

}  // namespace

const luaL_Reg kTimerFunctions[] = {
    {"timer", lua::fn<host_timer>},
    {"loop", lua::fn<host_loop>},
    {"wait", lua::fn<host_wait>},
    {nullptr, nullptr},
};

}  // namespace scenes
