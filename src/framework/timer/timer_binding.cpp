// The timers scripts hold are records (`on_timer` and, with `inner`,
// `stack_info` stored in them) whose state lives in a native timer beside
// them: `timeout`, `timer_count`, `timeout_frame`, `running`, `removed` and
// `pause_remaining` are read from it through the metatable, so they always
// tell the truth, also after a callback raised. Writing `timeout`,
// `timer_count` or `removed` changes the timer; the other three are the
// timer's own account and refuse writes.
//
// The native timer lives in a userdata, its handle, that the record holds
// under a private key and that holds the record as its user value. A value
// is a timer record only when its handle carries the handle metatable and
// names that very record, so a stripped, copied or forged key is refused
// ("timer expected"), never trusted. While native code points at a timer
// (it waits in a list of the timer table, or its callback runs) its handle
// is anchored: whatever a script does to the record, the timer's memory
// stays alive for as long as it is used. (A weak table from record to
// handle would survive stripping too, but its insert costs a fifth more
// per short-lived timer; a record stripped of its key only loses control
// of its timer, which runs on safely.)
//
// The timer pass runs the callbacks unprotected: the first one that raises
// ends the pass, the guard of "on_tick" reports it, and the next pass
// resumes behind it.
#include "framework/timer/timer_binding.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/profiler/stopwatch.hpp"
#include "framework/support/logging.hpp"
#include "framework/timer/frame_record.hpp"
#include "framework/timer/timer_table.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

constexpr const char* kMetatable = "framework.timer";
constexpr const char* kHandleMetatable = "framework.timer_handle";
constexpr const char* kPeriodError = "循环计时器周期不能小于一帧";
constexpr std::int64_t kSweepPeriodMs = 10000;

// The key under which a timer record holds its handle.
const char kHandleKey = 0;

struct BoundTimer : Timer {
  int anchor = 0;  // the handle's anchor slot while native code points at it
};

// One entry of the next-frame queue; a blank entry has no anchor.
struct NextEntry {
  int passes = 0;
  int anchor = 0;
};
constexpr int kNextPasses = 2;

struct TimerState {
  TimerTable table;
  lua::Anchors anchors;
  // The timer whose callback is running; a pass that raised leaves it set.
  BoundTimer* current = nullptr;
  std::vector<NextEntry> next;
  double warning_ms = 100;
  FrameRecord frames;
  bool inner = false;
  int metatable = 0;         // anchor slot of the records' metatable
  int handle_metatable = 0;  // and of the handles'
};

TimerState& state_of(lua_State* L) { return host::ScriptState::of(L).data<TimerState>(); }

// A timer's handle stays anchored while a list holds it or its callback
// runs; `handle` is its stack index.
void sync_anchor(lua_State* L, TimerState& s, BoundTimer& t, int handle) {
  const bool keep = t.in_list || &t == s.current;
  if (keep && t.anchor == 0) {
    t.anchor = s.anchors.hold(L, handle);
  } else if (!keep && t.anchor != 0) {
    s.anchors.release(L, t.anchor);
    t.anchor = 0;
  }
}

void release_anchor(lua_State* L, TimerState& s, BoundTimer& t) {
  if (t.anchor == 0) return;
  s.anchors.release(L, t.anchor);
  t.anchor = 0;
}

// After a pass that raised: the failing timer no longer runs; let it go
// unless a list still holds it.
void settle_failed_pass(lua_State* L, TimerState& s) {
  BoundTimer* failed = s.current;
  if (!failed) return;
  s.current = nullptr;
  if (!failed->in_list) release_anchor(L, s, *failed);
}

// Pushes the record of the timer whose handle sits in `slot`.
void push_anchored_record(lua_State* L, TimerState& s, int slot) {
  s.anchors.push(L, slot);
  lua_getiuservalue(L, -1, 1);
  lua_replace(L, -2);
}

struct PassHooks {
  lua_State* L;
  TimerState& s;

  void wake(Timer& timer) {
    auto& t = static_cast<BoundTimer&>(timer);
    s.current = &t;
    const int top = lua_gettop(L);
    s.anchors.push_table(L);
    lua_rawgeti(L, -1, t.anchor);
    lua_getiuservalue(L, -1, 1);
    lua_getfield(L, -1, "on_timer");
    lua_insert(L, -2);
    lua_call(L, 1, 0);
    lua_settop(L, top);
  }

  void settle(Timer& timer) {
    auto& t = static_cast<BoundTimer&>(timer);
    s.current = nullptr;
    if (!t.in_list) release_anchor(L, s, t);
  }

  void drop(Timer& timer) { release_anchor(L, s, static_cast<BoundTimer&>(timer)); }
};

// The native timer of the timer record at `index`, with its handle pushed;
// nullptr, with nothing pushed, when the value is no timer record.
BoundTimer* push_handle(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE) return nullptr;
  index = lua_absindex(L, index);
  if (lua_rawgetp(L, index, &kHandleKey) != LUA_TUSERDATA || !lua_getmetatable(L, -1)) {
    lua_pop(L, 1);
    return nullptr;
  }
  auto& s = state_of(L);
  s.anchors.push(L, s.handle_metatable);
  lua_getiuservalue(L, -3, 1);
  const bool own = lua_rawequal(L, -2, -3) && lua_rawequal(L, -1, index);
  lua_pop(L, 3);
  if (own) return static_cast<BoundTimer*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return nullptr;
}

BoundTimer* to_timer(lua_State* L, int index) {
  BoundTimer* timer = push_handle(L, index);
  if (timer) lua_pop(L, 1);
  return timer;
}

// As push_handle; raises "timer expected" for any other value.
BoundTimer& check_handle(lua_State* L, int index) {
  BoundTimer* timer = push_handle(L, index);
  if (!timer) luaL_typeerror(L, index, "timer");
  return *timer;
}

// Whole milliseconds, rounded down, within what the table handles.
std::int64_t whole_ms(double ms) {
  if (!(ms >= 1)) return 0;  // below one millisecond, or not a number
  if (ms >= static_cast<double>(kMaxTimerMs)) return kMaxTimerMs;
  return static_cast<std::int64_t>(std::floor(ms));
}

struct TimerKind {
  std::int64_t period = 1;
  bool counted = false;
  double count = 0;
};

TimerKind one_shot(double ms) {
  const std::int64_t period = whole_ms(ms);
  return {period < 1 ? 1 : period, true, 1};
}

TimerKind repeating(double ms) {
  const std::int64_t period = whole_ms(ms);
  if (period < 1) throw lua::Error(kPeriodError);
  return {period, false, 0};
}

// The kind base.timer (ms, count) makes: count 0 repeats; absent repeats;
// 1 or less runs once.
TimerKind counted(lua_State* L, double ms, int count_index) {
  if (lua_isnoneornil(L, count_index)) return repeating(ms);
  const double count = luaL_checknumber(L, count_index);
  TimerKind kind = repeating(ms);
  if (count == 0) return kind;
  kind.counted = true;
  kind.count = count > 1 ? count : 1;
  return kind;
}

void set_stack_info(lua_State* L, int record) {
  lua_Debug ar;
  lua_createtable(L, 0, 2);
  if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "Sl", &ar)) {
    lua_pushstring(L, ar.short_src);
    lua_setfield(L, -2, "filename");
    lua_pushinteger(L, ar.currentline);
    lua_setfield(L, -2, "line");
  }
  lua_setfield(L, record, "stack_info");
}

// Makes and arms a timer for the callback at `callback`; pushes its record.
void push_timer(lua_State* L, int callback, const TimerKind& kind) {
  callback = lua_absindex(L, callback);
  auto& s = state_of(L);
  // `on_timer`, the handle and, with `inner`, `stack_info`.
  lua_createtable(L, 0, s.inner ? 3 : 2);
  const int record = lua_gettop(L);
  lua_pushvalue(L, callback);
  lua_setfield(L, record, "on_timer");
  if (s.inner) set_stack_info(L, record);
  s.anchors.push_table(L);
  lua_rawgeti(L, -1, s.metatable);
  lua_setmetatable(L, record);
  auto* timer = new (lua_newuserdatauv(L, sizeof(BoundTimer), 1)) BoundTimer{};
  lua_rawgeti(L, -2, s.handle_metatable);
  lua_setmetatable(L, -2);
  lua_remove(L, -2);
  lua_pushvalue(L, record);
  lua_setiuservalue(L, -2, 1);
  timer->timeout = kind.period;
  timer->counted = kind.counted;
  timer->count = kind.count;
  s.table.arm(*timer, kind.period);
  sync_anchor(L, s, *timer, -1);
  lua_rawsetp(L, record, &kHandleKey);
}

// --- The timer record ------------------------------------------------------

int timer_tostring(lua_State* L) {
  lua_pushliteral(L, "[table:timer]");
  return 1;
}

template <void (TimerTable::*op)(Timer&)>
int timer_op(lua_State* L) {
  BoundTimer& timer = check_handle(L, 1);
  auto& s = state_of(L);
  (s.table.*op)(timer);
  sync_anchor(L, s, timer, -1);
  return 0;
}

// The fields a record reads from its native timer.
enum class Field { none, timeout, timer_count, removed, running, timeout_frame, pause_remaining };

Field field_of(lua_State* L, int key) {
  if (lua_type(L, key) != LUA_TSTRING) return Field::none;
  static constexpr std::pair<const char*, Field> kFields[] = {
      {"timeout", Field::timeout},
      {"timer_count", Field::timer_count},
      {"removed", Field::removed},
      {"running", Field::running},
      {"timeout_frame", Field::timeout_frame},
      {"pause_remaining", Field::pause_remaining},
  };
  const char* name = lua_tostring(L, key);
  for (const auto& [text, field] : kFields) {
    if (std::strcmp(name, text) == 0) return field;
  }
  return Field::none;
}

// __index: the operations and `type`, then the fields kept natively.
int timer_index(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  const BoundTimer* timer = to_timer(L, 1);
  if (!timer) return 0;
  switch (field_of(L, 2)) {
    case Field::timeout:
      lua_pushinteger(L, static_cast<lua_Integer>(timer->timeout));
      return 1;
    case Field::timer_count:
      if (!timer->counted) return 0;
      lua::push_number(L, timer->count);
      return 1;
    case Field::removed:
      lua_pushboolean(L, timer->removed);
      return 1;
    case Field::running:
      lua_pushboolean(L, timer->running);
      return 1;
    case Field::timeout_frame:
      lua_pushinteger(L, static_cast<lua_Integer>(timer->due));
      return 1;
    case Field::pause_remaining:
      if (!timer->paused) return 0;
      lua_pushinteger(L, static_cast<lua_Integer>(timer->pause_remaining));
      return 1;
    case Field::none:
      break;
  }
  return 0;
}

// __newindex (record, key, value): `timeout` sets the period its next
// arming uses (rounded down, at least 1); `timer_count` sets the runs
// left, nil making the timer repeat; a true `removed` removes it (removal
// is for good, so false changes nothing). The timer's own account
// (`running`, `timeout_frame`, `pause_remaining`) refuses writes; any
// other key is stored in the record.
int timer_newindex(lua_State* L) {
  lua_settop(L, 3);
  const Field field = field_of(L, 2);
  if (field == Field::none) {
    if (!lua_istable(L, 1)) luaL_typeerror(L, 1, "timer");
    lua_rawset(L, 1);
    return 0;
  }
  BoundTimer& timer = check_handle(L, 1);
  switch (field) {
    case Field::timeout: {
      const std::int64_t period = whole_ms(luaL_checknumber(L, 3));
      timer.timeout = period < 1 ? 1 : period;
      break;
    }
    case Field::timer_count:
      timer.counted = !lua_isnil(L, 3);
      timer.count = timer.counted ? luaL_checknumber(L, 3) : 0;
      break;
    case Field::removed:
      if (lua_toboolean(L, 3)) {
        auto& s = state_of(L);
        s.table.remove(timer);
        sync_anchor(L, s, timer, -1);
      }
      break;
    default:
      throw lua::Error(std::string("the timer field '") + lua_tostring(L, 2) +
                       "' cannot be written");
  }
  return 0;
}

const luaL_Reg kMethods[] = {
    {"remove", lua::fn<timer_op<&TimerTable::remove>>},
    {"pause", lua::fn<timer_op<&TimerTable::pause>>},
    {"resume", lua::fn<timer_op<&TimerTable::resume>>},
    {"restart", lua::fn<timer_op<&TimerTable::restart>>},
    {nullptr, nullptr},
};

// Makes a metatable named `name`.
void push_named_metatable(lua_State* L, const char* name, int size) {
  lua_createtable(L, 0, size);
  lua_pushstring(L, name);
  lua_setfield(L, -2, "__name");
}

void push_metatable(lua_State* L) {
  push_named_metatable(L, kMetatable, 4);
  lua::push<timer_tostring>(L);
  lua_setfield(L, -2, "__tostring");
  lua_newtable(L);
  lua::set_functions(L, kMethods);
  lua_pushliteral(L, "timer");
  lua_setfield(L, -2, "type");
  lua::push<timer_index>(L, 1);
  lua_setfield(L, -2, "__index");
  lua::push<timer_newindex>(L);
  lua_setfield(L, -2, "__newindex");
}

// A handle's metatable only marks it as one; scripts cannot reach it.
void push_handle_metatable(lua_State* L) {
  push_named_metatable(L, kHandleMetatable, 2);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
}

// --- Members of base -------------------------------------------------------

int wait(lua_State* L) {
  push_timer(L, 2, one_shot(luaL_checknumber(L, 1)));
  return 1;
}

int loop(lua_State* L) {
  push_timer(L, 2, repeating(luaL_checknumber(L, 1)));
  return 1;
}

int timer(lua_State* L) {
  push_timer(L, 3, counted(L, luaL_checknumber(L, 1), 2));
  return 1;
}

// The sweeper of an owner's `_timers` (upvalue 1), called with itself:
// replaces every removed entry behind the first by the last entry; once
// only the sweeper is left, it removes itself and empties the list.
int sweep(lua_State* L) {
  const int list = lua_upvalueindex(1);
  for (lua_Integer i = static_cast<lua_Integer>(lua_rawlen(L, list)); i >= 2; --i) {
    lua_rawgeti(L, list, i);
    const BoundTimer* entry = to_timer(L, -1);
    const bool removed = entry && entry->removed;
    lua_pop(L, 1);
    if (!removed) continue;
    const auto last = static_cast<lua_Integer>(lua_rawlen(L, list));
    lua_rawgeti(L, list, last);
    lua_rawseti(L, list, i);
    lua_pushnil(L);
    lua_rawseti(L, list, last);
  }
  if (lua_rawlen(L, list) == 1) {
    BoundTimer& self = check_handle(L, 1);
    auto& s = state_of(L);
    s.table.remove(self);
    sync_anchor(L, s, self, -1);
    lua_pushnil(L);
    lua_rawseti(L, list, 1);
  }
  return 0;
}

// (owner, ms, [count,] callback): the timer, also listed in owner._timers.
template <int kind>
int owner_timer(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const double ms = luaL_checknumber(L, 2);
  const TimerKind made = kind == 0 ? one_shot(ms) : kind == 1 ? repeating(ms) : counted(L, ms, 3);
  const int callback = kind == 2 ? 4 : 3;
  lua_settop(L, 4);
  lua_pushliteral(L, "_timers");
  if (lua_rawget(L, 1) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushliteral(L, "_timers");
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
  }
  const int list = lua_gettop(L);
  if (lua_rawlen(L, list) == 0) {
    lua_pushvalue(L, list);
    lua::push<sweep>(L, 1);
    push_timer(L, -1, {kSweepPeriodMs, false, 0});
    lua_rawseti(L, list, 1);
    lua_pop(L, 1);
  }
  push_timer(L, callback, made);
  lua_pushvalue(L, -1);
  lua_rawseti(L, list, static_cast<lua_Integer>(lua_rawlen(L, list)) + 1);
  return 1;
}

int next(lua_State* L) {
  lua_settop(L, 1);
  auto& s = state_of(L);
  s.next.push_back({0, s.anchors.hold(L, 1)});
  return 0;
}

int clock(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(state_of(L).table.step()));
  return 1;
}

int set_timer_warning(lua_State* L) {
  state_of(L).warning_ms = luaL_checknumber(L, 1);
  return 0;
}

void push_timer_table(lua_State* L, TimerState& s) {
  lua_newtable(L);
  s.table.each_list([&](std::int64_t ms, const TimerTable::List& list) {
    lua_createtable(L, static_cast<int>(list.size()), 0);
    lua_Integer i = 0;
    for (const Timer* timer : list) {
      const auto* bound = static_cast<const BoundTimer*>(timer);
      if (bound && bound->anchor != 0) {
        push_anchored_record(L, s, bound->anchor);
      } else {
        lua_pushboolean(L, 0);
      }
      lua_rawseti(L, -2, ++i);
    }
    lua_rawseti(L, -2, static_cast<lua_Integer>(ms));
  });
}

void push_frame_record(lua_State* L, const FrameRecord& frames) {
  lua_createtable(L, static_cast<int>(frames.size()), 2);
  lua_Integer i = 0;
  frames.each([&](double seconds) {
    lua_pushnumber(L, seconds);
    lua_rawseti(L, -2, ++i);
  });
  if (frames.size() > 0) {
    lua_pushnumber(L, frames.start());
    lua_setfield(L, -2, "start");
    lua_pushnumber(L, frames.finish());
    lua_setfield(L, -2, "finish");
  }
}

int timer_info(lua_State* L) {
  auto& s = state_of(L);
  lua_createtable(L, 0, 2);
  push_timer_table(L, s);
  lua_setfield(L, -2, "timer");
  push_frame_record(L, s.frames);
  lua_setfield(L, -2, "clocks");
  return 1;
}

// --- The frame ----------------------------------------------------------

// "on_tick" (elapsed ms): advances the frame clock and runs the due timers.
int on_tick(lua_State* L) {
  const double ms = luaL_checknumber(L, 1);
  auto& s = state_of(L);
  if (s.table.in_pass()) return 0;  // called from a timer's callback
  settle_failed_pass(L, s);
  PassHooks hooks{L, s};
  s.table.advance(ms, hooks);
  return 0;
}

// Calls game_events[name](ms) when it holds a function.
void call_game_callback(lua_State* L, const char* name, double ms) {
  const int top = lua_gettop(L);
  if (lua_getglobal(L, "game_events") == LUA_TTABLE && lua_getfield(L, -1, name) == LUA_TFUNCTION) {
    lua_pushnumber(L, ms);
    lua_call(L, 1, 0);
  }
  lua_settop(L, top);
}

// Notifies the game facade's event `name` with the value at `value`.
void notify_game(lua_State* L, const char* name, int value) {
  value = lua_absindex(L, value);
  const int top = lua_gettop(L);
  lua_pushcfunction(L, lua::fn<events::event_notify>);
  push_game_facade(L);
  lua_pushstring(L, name);
  lua_pushvalue(L, value);
  lua_call(L, 3, 0);
  lua_settop(L, top);
}

// Runs every queued callback that has waited its passes, in queue order.
// One that raises ends the pass; the entries behind it count one pass
// later, and blank entries go at the next pass.
void run_next_pass(lua_State* L, TimerState& s) {
  const std::size_t length = s.next.size();
  for (std::size_t i = 0; i < length; ++i) {
    NextEntry& entry = s.next[i];
    if (entry.anchor == 0 || ++entry.passes < kNextPasses) continue;
    const int slot = entry.anchor;
    entry.anchor = 0;
    s.anchors.take(L, slot);
    lua_call(L, 0, 0);
  }
  std::erase_if(s.next, [](const NextEntry& e) { return e.anchor == 0; });
}

void warn_slow_pass(lua_State* L, double used_ms, double threshold) {
  if (!(used_ms > threshold)) return;
  char text[96];
  std::snprintf(text, sizeof text, "调用定时器耗时过高 : %f ms", used_ms);
  print_line(L, text);
}

// "on_update" (elapsed seconds): timers, "游戏-更新", the UI tick, the
// next-frame pass, then the frame's duration.
int on_update(lua_State* L) {
  const double seconds = luaL_checknumber(L, 1);
  lua_settop(L, 1);
  auto& state = host::ScriptState::of(L);
  const host::Clock& clock = state.services().clock;
  const double began = clock.processor_seconds();
  const double ms = seconds * 1000;

  Stopwatch watch;
  watch.start(clock.system_ms());
  call_game_callback(L, "on_tick", ms);
  watch.finish(clock.system_ms());
  warn_slow_pass(L, static_cast<double>(watch.used), state_of(L).warning_ms);

  lua_pushnumber(L, ms);
  notify_game(L, "游戏-更新", -1);
  lua_pop(L, 1);
  call_game_callback(L, "on_ui_tick", ms);
  run_next_pass(L, state_of(L));
  state_of(L).frames.add(began, clock.processor_seconds());
  return 0;
}

// "on_post_update" (elapsed seconds): the game facade's "on_post_update".
int on_post_update(lua_State* L) {
  lua_settop(L, 1);
  notify_game(L, "on_post_update", 1);
  return 0;
}

// "on_server_clock" (clock): the map server's clock. Nothing in the
// framework reads it, so it is not kept.
int on_server_clock(lua_State*) { return 0; }

// Handler of "按键-松开" with `inner`: F10 lists the pending timers and
// where each was made.
int dump_timers(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING || std::strcmp(lua_tostring(L, 2), "F10") != 0) return 0;
  auto& s = state_of(L);
  log_line(L, host::Level::info, "dump timer info - begin");
  s.table.each_list([&](std::int64_t ms, const TimerTable::List& list) {
    std::string frame = "frame\t";
    frame.append(std::to_string(ms));
    log_line(L, host::Level::info, frame);
    for (const Timer* timer : list) {
      const auto* bound = static_cast<const BoundTimer*>(timer);
      if (!bound || bound->removed || bound->anchor == 0) continue;
      push_anchored_record(L, s, bound->anchor);
      lua_getfield(L, -1, "stack_info");
      std::string line = "timer info: ";
      if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "filename");
        lua_getfield(L, -2, "line");
        line.append("\t").append(lua::to_text(L, -2)).append("\t").append(lua::to_text(L, -1));
        lua_pop(L, 2);
      }
      lua_pop(L, 2);
      log_line(L, host::Level::info, line);
    }
  });
  log_line(L, host::Level::info, "dump timer info - end");
  return 0;
}

const luaL_Reg kFunctions[] = {
    {"wait", lua::fn<wait>},
    {"loop", lua::fn<loop>},
    {"timer", lua::fn<timer>},
    {"uwait", lua::fn<owner_timer<0>>},
    {"uloop", lua::fn<owner_timer<1>>},
    {"utimer", lua::fn<owner_timer<2>>},
    {"next", lua::fn<next>},
    {"clock", lua::fn<clock>},
    {"set_timer_warning", lua::fn<set_timer_warning>},
    {"timer_info", lua::fn<timer_info>},
    {nullptr, nullptr},
};

const luaL_Reg kFrameCallbacks[] = {
    {"on_update", lua::fn<on_update>},
    {"on_post_update", lua::fn<on_post_update>},
    {"on_tick", lua::fn<on_tick>},
    {"on_server_clock", lua::fn<on_server_clock>},
    {nullptr, nullptr},
};

void register_timer_dump(lua_State* L, int base) {
  lua_pushcfunction(L, lua::fn<events::event_register>);
  lua_getfield(L, base, "game");
  lua_pushstring(L, "按键-松开");
  lua::push<dump_timers>(L);
  lua_call(L, 3, 0);
}

}  // namespace

namespace timers {

void push_wait(lua_State* L, double ms, int callback) { push_timer(L, callback, one_shot(ms)); }

void push_loop(lua_State* L, double ms, int callback) { push_timer(L, callback, repeating(ms)); }

void remove(lua_State* L, int timer) {
  BoundTimer* bound = push_handle(L, timer);
  if (!bound) return;
  auto& s = state_of(L);
  s.table.remove(*bound);
  sync_anchor(L, s, *bound, -1);
  lua_pop(L, 1);
}

void restart(lua_State* L, int timer) {
  BoundTimer* bound = push_handle(L, timer);
  if (!bound) return;
  auto& s = state_of(L);
  s.table.restart(*bound);
  sync_anchor(L, s, *bound, -1);
  lua_pop(L, 1);
}

void pause(lua_State* L, int timer) {
  BoundTimer* bound = push_handle(L, timer);
  if (!bound) return;
  auto& s = state_of(L);
  s.table.pause(*bound);
  sync_anchor(L, s, *bound, -1);
  lua_pop(L, 1);
}

std::int64_t now(lua_State* L) { return static_cast<std::int64_t>(state_of(L).table.step()); }

int wait(lua_State* L) { return framework::wait(L); }

int next(lua_State* L) { return framework::next(L); }

int loop(lua_State* L) { return framework::loop(L); }

}  // namespace timers

int open_timer(lua_State* L) {
  push_base(L);
  const int base = lua_gettop(L);
  auto& s = state_of(L);
  s.inner = host::ScriptState::of(L).services().args.has("inner");
  if (s.metatable == 0) {  // a second run (hot reload) keeps the timers working
    push_metatable(L);
    s.anchors.set(L, s.metatable, -1);
    push_handle_metatable(L);
    s.anchors.set(L, s.handle_metatable, -1);
    lua_pop(L, 2);
  }
  lua::set_functions(L, kFunctions);
  push_game_events(L);
  for (const luaL_Reg* reg = kFrameCallbacks; reg->name; ++reg) {
    lua_pushcfunction(L, reg->func);
    lua_setfield(L, -2, reg->name);
  }
  lua_pop(L, 1);
  if (s.inner) register_timer_dump(L, base);
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace framework
