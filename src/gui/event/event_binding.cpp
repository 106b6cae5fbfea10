// The host calls `ui_events[name](id, values...)`; every entry is a closure
// of `dispatch` with the event's name, its kind, the map of created controls
// and the texts it reads. A report for an id that is not created is
// ignored; handlers run under the error guard (the last one of a report
// under the guard of the `ui_events` entry itself) and their results never
// reach the host.
#include "gui/event/event_binding.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/base_table.hpp"
#include "framework/guard/guarded_table.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "gui/ui/control_records.hpp"
#include "gui/ui/game_events.hpp"
#include "gui/ui/gui_proxy.hpp"
#include "gui/ui/ui_state.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

using namespace ui;

enum class Kind {
  pass,
  click,
  mouse_enter,
  mouse_leave,
  mouse_down,
  drag,
  drop,
  focus,
  focus_lose,
  input,
  update_scroll,
};

struct Event {
  const char* name;
  Kind kind;
};

// In the order their handlers are installed.
constexpr std::array<Event, 26> kEvents = {{
    {"on_click", Kind::click},
    {"on_double_click", Kind::pass},
    {"on_mouse_enter", Kind::mouse_enter},
    {"on_mouse_leave", Kind::mouse_leave},
    {"on_mouse_down", Kind::mouse_down},
    {"on_real_click", Kind::pass},
    {"on_drag", Kind::drag},
    {"on_drop", Kind::drop},
    {"on_focus", Kind::focus},
    {"on_focus_lose", Kind::focus_lose},
    {"on_input", Kind::input},
    {"on_long_click", Kind::pass},
    {"on_long_click_release", Kind::pass},
    {"on_update_scroll", Kind::update_scroll},
    {"on_scroll_rect_changed", Kind::pass},
    {"on_vj_press", Kind::pass},
    {"on_vj_release", Kind::pass},
    {"on_vj_move_start", Kind::pass},
    {"on_vj_move", Kind::pass},
    {"on_vj_move_end", Kind::pass},
    {"on_virtual_window_dock", Kind::pass},
    {"on_virtual_window_release", Kind::pass},
    {"on_virtual_window_close", Kind::pass},
    {"on_virtual_window_enter_foreground", Kind::pass},
    {"on_virtual_window_enter_background", Kind::pass},
    {"on_color_packer_change", Kind::pass},
}};

// Names subscribed together with a name, one level deep.
struct Partners {
  const char* name;
  std::array<const char*, 3> also;
};
constexpr std::array<Partners, 9> kPartners = {{
    {"on_mouse_enter", {"on_mouse_leave"}},
    {"on_mouse_leave", {"on_mouse_enter"}},
    {"on_click", {"on_mouse_down"}},
    {"on_mouse_down", {"on_click"}},
    {"on_drag", {"on_drop"}},
    {"on_drop", {"on_drag"}},
    {"on_focus", {"on_focus_lose"}},
    {"on_focus_lose", {"on_focus"}},
    {"on_long_click", {"on_mouse_down", "on_mouse_leave", "on_click"}},
}};

constexpr const char* kFocusGained = "输入框-获得焦点";
constexpr const char* kFocusLost = "输入框-失去焦点";

struct EventData {
  double long_click_ms = 1000;
  int event = LUA_NOREF;  // `event` of `ui`
  // The controls whose long click may be armed or may have fired: every one
  // with `_long_click_timer` or `_long_click_triggered` set is here. A host
  // click on any other control has no long click to settle.
  std::unordered_set<const void*> long_clicks;
};

EventData& event_data(lua_State* L) { return host::ScriptState::of(L).data<EventData>(); }

// ---- finding controls and handlers ------------------------------------------

// Where the map of created controls and the texts the adapters read sit, by
// index: upvalues of a `dispatch` closure, or stack slots that `push_keys`
// filled.
struct Keys {
  int map;          // id -> created control
  int event;        // "event"
  int long_click;   // "on_long_click"
  int triggered;    // "_long_click_triggered"
  int enable_drag;  // "enable_drag"
};

constexpr std::array<const char*, 4> kKeyTexts = {"event", "on_long_click",
                                                  "_long_click_triggered", "enable_drag"};

// Upvalues of a dispatch closure: 1 the event's name, 2 its kind, then the
// map and the texts of `Keys`, then the state's guard-aware native record
// (a light userdata).
constexpr int kNameUpvalue = lua_upvalueindex(1);
constexpr int kKindUpvalue = lua_upvalueindex(2);
constexpr Keys kUpvalueKeys = {lua_upvalueindex(3), lua_upvalueindex(4), lua_upvalueindex(5),
                               lua_upvalueindex(6), lua_upvalueindex(7)};
constexpr int kGuardedUpvalue = lua_upvalueindex(8);
constexpr int kDispatchUpvalues = 8;

// Pushes the map and the texts; returns their stack indices.
Keys push_keys(lua_State* L) {
  push_ref(L, data(L).map);
  const int map = lua_gettop(L);
  for (const char* text : kKeyTexts) lua_pushstring(L, text);
  return {map, map + 1, map + 2, map + 3, map + 4};
}

// What the adapters of one report share: the keys, and whether the report
// runs as its guard's function. The last handler a report calls then runs
// unprotected: an error it raises ends the report either way, and the
// guard's protected call logs it, once, with the same stack.
struct Dispatch {
  Keys keys;
  bool guarded;
};

// Pushes the created control with the id at `id` (absolute) from the map at
// `map` and returns true, or pushes nothing. An id in text form also finds
// a control whose id is that number.
bool push_control(lua_State* L, int id, int map) {
  lua_pushvalue(L, id);
  if (lua_rawget(L, map) == LUA_TTABLE) return true;
  lua_pop(L, 1);
  if (lua_type(L, id) == LUA_TSTRING && lua_stringtonumber(L, lua_tostring(L, id)) != 0) {
    if (lua_rawget(L, map) == LUA_TTABLE) return true;
    lua_pop(L, 1);
  }
  return false;
}

// Whether the record's field under the key at `key` is set.
bool flag_at(lua_State* L, int record, int key) {
  lua_pushvalue(L, key);
  const bool set = lua_rawget(L, record) != LUA_TNIL && lua_toboolean(L, -1);
  lua_pop(L, 1);
  return set;
}

// Pushes the value under the key at `key` of the record at `record`;
// returns whether it is a handler (present and not false).
bool push_handler_in(lua_State* L, int record, int key) {
  lua_pushvalue(L, key);
  const int type = lua_rawget(L, record);
  return type != LUA_TNIL && (type != LUA_TBOOLEAN || lua_toboolean(L, -1));
}

// Pushes the control's handler for the name at `name` and returns true, or
// pushes nothing when it has none (no `event` record; an absent or false
// handler).
bool push_handler(lua_State* L, int control, int name, const Keys& keys) {
  lua_pushvalue(L, keys.event);
  if (lua_rawget(L, control) != LUA_TTABLE) {
    lua_pop(L, 1);
    return false;
  }
  if (!push_handler_in(L, lua_gettop(L), name)) {
    lua_pop(L, 2);
    return false;
  }
  lua_replace(L, -2);
  return true;
}

bool has_handler(lua_State* L, int control, int name, const Keys& keys) {
  if (!push_handler(L, control, name, keys)) return false;
  lua_pop(L, 1);
  return true;
}

// Calls the function below the `nargs` values on top and pops them: under
// the error guard, or, for the last handler of a report that runs as its
// guard's function, under that guard's protection.
void call(lua_State* L, int nargs, const Dispatch& d, bool last) {
  if (last && d.guarded) {
    lua_call(L, nargs, 0);
  } else {
    guarded_call(L, nargs);
  }
}

// Calls the control's handler for the name at `name`, when it has one, with
// the values that `push_values` pushes (it returns how many).
template <class Push>
void call_handler(lua_State* L, int control, int name, const Dispatch& d, bool last,
                  Push&& push_values) {
  if (!push_handler(L, control, name, d.keys)) return;
  const int nargs = push_values();
  call(L, nargs, d, last);
}

template <class Push>
void call_handler(lua_State* L, int control, const char* name, const Dispatch& d, bool last,
                  Push&& push_values) {
  lua_pushstring(L, name);
  call_handler(L, control, lua_gettop(L), d, last, push_values);
  lua_pop(L, 1);
}

constexpr auto kNoValues = [] { return 0; };

// ---- the long click -----------------------------------------------------------

void remove_long_click_timer(lua_State* L, int control) {
  if (push_raw(L, control, "_long_click_timer") != LUA_TNIL) timers::remove(L, -1);
  lua_pop(L, 1);
  lua_pushnil(L);
  set_raw(L, control, "_long_click_timer");
  if (!raw_flag(L, control, "_long_click_triggered")) event_data(L).long_clicks.erase(lua_topointer(L, control));
}

void cancel_long_click(lua_State* L, int control, const Keys& keys) {
  if (has_handler(L, control, keys.long_click, keys)) remove_long_click_timer(L, control);
}

// The long click's delay ran out. Upvalue: the control.
int long_click_fired(lua_State* L) {
  const int control = lua_upvalueindex(1);
  lua_pushnil(L);
  set_raw(L, control, "_long_click_timer");
  // Raised through `ui_events` as the host would report it.
  if (find_global_table(L, "ui_events")) {
    lua_getfield(L, -1, "on_long_click");
    push_raw(L, control, "id");
    lua_call(L, 1, 0);
  }
  lua_pushboolean(L, 1);
  set_raw(L, control, "_long_click_triggered");
  event_data(L).long_clicks.insert(lua_topointer(L, control));
  return 0;
}

void arm_long_click(lua_State* L, int control, const Keys& keys) {
  if (!has_handler(L, control, keys.long_click, keys)) return;
  lua_pushnil(L);
  set_raw(L, control, "_long_click_triggered");
  // A press that never ended keeps no second timer running.
  if (push_raw(L, control, "_long_click_timer") != LUA_TNIL) timers::remove(L, -1);
  lua_pop(L, 1);
  lua_pushvalue(L, control);
  lua::push<long_click_fired>(L, 1);
  timers::push_wait(L, event_data(L).long_click_ms, -1);
  set_raw(L, control, "_long_click_timer");
  lua_pop(L, 1);
  event_data(L).long_clicks.insert(lua_topointer(L, control));
}

// Whether the long click fired since the last press; when it did, the
// control's long-click release runs.
bool release_long_click(lua_State* L, int control, const Dispatch& d, bool last) {
  if (!flag_at(L, control, d.keys.triggered)) return false;
  call_handler(L, control, "on_long_click_release", d, last, kNoValues);
  return true;
}

// ---- the adapters -----------------------------------------------------------------

// `name` is where "on_mouse_leave" sits.
void mouse_leave(lua_State* L, int control, int name, const Dispatch& d) {
  cancel_long_click(L, control, d.keys);
  lua_pushnil(L);
  set_raw(L, control, "_mouse_enter");
  call_handler(L, control, name, d, true, kNoValues);
}

std::optional<host::Rect> rect_of(lua_State* L, int control) {
  return controls(L).rect(id_of(L, control));
}

// (id, x, y, button) from the host. No script runs before the click's
// handler is looked up unless the long click's release does (and then the
// click ends there), so the `event` record is read once; what the steps
// push stays on the stack until the dispatch returns.
void click(lua_State* L, int control, const Dispatch& d) {
  lua_pushvalue(L, d.keys.event);
  const bool has_record = lua_rawget(L, control) == LUA_TTABLE;
  const int record = lua_gettop(L);
  if (has_record && push_handler_in(L, record, d.keys.long_click)) remove_long_click_timer(L, control);
  if (flag_at(L, control, d.keys.enable_drag)) {
    const bool stored = push_raw(L, control, "origin_x") != LUA_TNIL;
    push_raw(L, control, "origin_y");
    const double x = lua_tonumber(L, -2);
    const double y = lua_tonumber(L, -1);
    lua_pop(L, 2);
    // Moved since the press: a drag, not a click.
    if (const auto rect = stored ? rect_of(L, control) : std::nullopt;
        rect && (rect->x != x || rect->y != y)) {
      release_long_click(L, control, d, true);
      return;
    }
  }
  if (release_long_click(L, control, d, true)) return;
  if (!has_record || !push_handler_in(L, record, kNameUpvalue)) return;
  lua_pushvalue(L, 4);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  call(L, 3, d, true);
}

// (id, x, y, button) from the host.
void mouse_down(lua_State* L, int control, const Dispatch& d) {
  arm_long_click(L, control, d.keys);
  if (const auto rect = rect_of(L, control)) {
    lua_pushnumber(L, rect->x);
    set_raw(L, control, "origin_x");
    lua_pushnumber(L, rect->y);
    set_raw(L, control, "origin_y");
  }
  call_handler(L, control, kNameUpvalue, d, true, [L] {
    lua_pushvalue(L, 4);
    return 1;
  });
}

// (source id, target id) from the host.
void drop(lua_State* L, int control, const Dispatch& d) {
  const auto mouse = host::ScriptState::of(L).services().screen.mouse();
  auto with = [L, mouse](int control_value) {
    return [L, mouse, control_value] {
      lua_pushvalue(L, control_value);
      lua_pushinteger(L, mouse.x);
      lua_pushinteger(L, mouse.y);
      return 3;
    };
  };
  if (push_control(L, 2, d.keys.map)) {
    const int target = lua_gettop(L);
    call_handler(L, target, "on_dropped", d, false, with(1));
    call_handler(L, control, "on_drop", d, true, with(target));
    return;
  }
  call_handler(L, control, "on_throw", d, true, with(control));
}

void focus(lua_State* L, int control, bool gained, const Dispatch& d) {
  lua_pushboolean(L, gained);
  set_raw(L, control, "focus");
  if (raw_text(L, control, "type") == "input") {
    if (gained) lua_pushvalue(L, control);
    notify_game(L, gained ? kFocusGained : kFocusLost, gained ? 1 : 0);
  }
  call_handler(L, control, kNameUpvalue, d, true, kNoValues);
}

// The values an adapted event reads after the id.
int arity(Kind kind) {
  switch (kind) {
    case Kind::click:
    case Kind::mouse_down:
      return 4;  // id, x, y, button
    case Kind::input:
      return 3;  // id, text, by_enter
    case Kind::drop:
    case Kind::update_scroll:
      return 2;  // id, target id / scroll
    default:
      return 1;
  }
}

// ui_events[name](id, values...). Upvalues: as `kUpvalueKeys` tells.
int dispatch(lua_State* L) {
  const Dispatch d{kUpvalueKeys,
                   called_by_guard(*static_cast<GuardedNative*>(lua_touserdata(L, kGuardedUpvalue)))};
  const auto kind = static_cast<Kind>(lua_tointeger(L, kKindUpvalue));
  if (kind == Kind::pass) {
    const int n = lua_gettop(L);
    if (n == 0 || !push_control(L, 1, d.keys.map)) return 0;
    if (!push_handler(L, n + 1, kNameUpvalue, d.keys)) return 0;
    lua_replace(L, 1);  // handler, values..., control
    lua_settop(L, n);
    call(L, n - 1, d, true);
    return 0;
  }
  lua_settop(L, arity(kind));
  if (!push_control(L, 1, d.keys.map)) return 0;
  const int control = lua_gettop(L);
  auto value = [L](int index) {
    return [L, index] {
      lua_pushvalue(L, index);
      return 1;
    };
  };
  switch (kind) {
    case Kind::click:
      click(L, control, d);
      break;
    case Kind::mouse_down:
      mouse_down(L, control, d);
      break;
    case Kind::mouse_enter:
      lua_pushboolean(L, 1);
      set_raw(L, control, "_mouse_enter");
      call_handler(L, control, kNameUpvalue, d, true, kNoValues);
      break;
    case Kind::mouse_leave:
      mouse_leave(L, control, kNameUpvalue, d);
      break;
    case Kind::drag:
      cancel_long_click(L, control, d.keys);
      release_long_click(L, control, d, false);
      call_handler(L, control, kNameUpvalue, d, true, value(control));
      break;
    case Kind::drop:
      drop(L, control, d);
      break;
    case Kind::focus:
      focus(L, control, true, d);
      break;
    case Kind::focus_lose:
      focus(L, control, false, d);
      break;
    case Kind::input:
      lua_pushvalue(L, 2);
      set_raw(L, control, "text");
      call_handler(L, control, kNameUpvalue, d, true, [L] {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        return 2;
      });
      break;
    case Kind::update_scroll:
      call_handler(L, control, kNameUpvalue, d, true, value(2));
      break;
    case Kind::pass:
      break;
  }
  return 0;
}

// The host's report of the commonest events, without `dispatch`'s own
// frame: a report that reaches a handler directly (a passed-on event, or a
// click on a control with no long click and no drag to settle) calls it
// here, under one guarded call of its own; every other report (an id that
// is no created control's key as it stands included) is left to
// `dispatch`. Reads only raw fields, each key pushed straight from the
// closure: nothing here can raise. The dispatch closure is on top, the
// host's `nargs` values below it; what this pushes stays for the guard to
// clear.
bool dispatch_from_host(lua_State* L, int nargs) {
  const int function = lua_gettop(L);
  const int id = function - nargs;
  if (nargs == 0 || !lua_checkstack(L, 12 + nargs)) return false;
  // The upvalues as `kUpvalueKeys` orders them.
  auto push_upvalue = [L, function](const int key) { lua_getupvalue(L, function, lua_upvalueindex(0) - key); };
  push_upvalue(kKindUpvalue);
  const auto kind = static_cast<Kind>(lua_tointeger(L, -1));
  auto refuse = [L, function] {
    lua_settop(L, function);
    return false;
  };
  if (kind != Kind::pass && kind != Kind::click) return refuse();
  push_upvalue(kUpvalueKeys.map);
  lua_pushvalue(L, id);
  // Above the function: the kind, the map, then these.
  const int control = function + 3;
  const int record = function + 4;
  if (lua_rawget(L, -2) != LUA_TTABLE) return refuse();
  push_upvalue(kUpvalueKeys.event);
  if (lua_rawget(L, control) != LUA_TTABLE) return kind == Kind::click ? refuse() : true;  // no handlers
  auto set = [L](const int type) { return type != LUA_TNIL && (type != LUA_TBOOLEAN || lua_toboolean(L, -1)); };
  // A long click's delay to stop, one that fired since the press, or a drag
  // to tell from the click: `dispatch` settles them.
  if (kind == Kind::click) {
    const auto& long_clicks = event_data(L).long_clicks;
    if (!long_clicks.empty() && long_clicks.contains(lua_topointer(L, control))) return refuse();
    push_upvalue(kUpvalueKeys.enable_drag);
    if (set(lua_rawget(L, control))) return refuse();
  }
  push_error_handler(L);
  push_upvalue(kNameUpvalue);
  if (!set(lua_rawget(L, record))) return true;
  int values = 0;
  if (kind == Kind::click) {  // (id, x, y, button) -> (button, x, y)
    for (const int at : {3, 1, 2}) {
      if (at < nargs) {
        lua_pushvalue(L, id + at);
      } else {
        lua_pushnil(L);
      }
    }
    values = 3;
  } else {
    for (int at = 1; at < nargs; ++at) lua_pushvalue(L, id + at);
    values = nargs - 1;
  }
  guarded_call_over_handler(L, values);
  return true;
}

// ---- subscription -------------------------------------------------------------------

// What a handler name subscribes: names the host never reports stand for
// the one it does.
const char* reported(const char* name) {
  if (std::strcmp(name, "on_dropped") == 0 || std::strcmp(name, "on_throw") == 0) return "on_drop";
  return name;
}

// Ask the host for the registration (or its end) of an event of a control.
void host_register(lua_State* L, int control, const char* name, bool on) {
  host_call(L, on ? "subscribe" : "unsubscribe", id_of(L, control), {std::string(name)});
}

// Pushes the control's count record, made when absent.
void push_counts(lua_State* L, int control) {
  if (push_field(L, control, Key::event_subscribe) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_createtable(L, 0, 4);  // room for a pair of events and one more
  lua_pushvalue(L, -1);
  set_field(L, control, Key::event_subscribe);
}

// Moves one count by `delta`; the host hears of a count that became 1 or
// went back to 0 while the control is created. A count never goes below 0.
void count(lua_State* L, int control, int counts, const char* name, int delta, bool created) {
  lua_pushstring(L, name);
  lua_pushvalue(L, -1);
  const lua_Integer before = lua_rawget(L, counts) == LUA_TNUMBER ? lua_tointeger(L, -1) : 0;
  lua_pop(L, 1);
  const lua_Integer after = before + delta < 0 ? 0 : before + delta;
  if (after == 0) {
    lua_pushnil(L);
  } else {
    lua_pushinteger(L, after);
  }
  lua_rawset(L, counts);
  if (!created || after == before) return;
  if (after == 1 && delta > 0) host_register(L, control, name, true);
  if (after == 0 && delta < 0) host_register(L, control, name, false);
}

// Calls `f` with each name a subscription of `given` counts: the name the
// host reports, then its partners.
template <class F>
void each_counted(const char* given, F f) {
  const char* name = reported(given);
  f(name);
  for (const auto& entry : kPartners) {
    if (std::strcmp(entry.name, name) != 0) continue;
    for (const char* partner : entry.also) {
      if (partner) f(partner);
    }
  }
}

void change_subscription(lua_State* L, int control, const char* given, int delta, bool created) {
  push_counts(L, control);
  const int counts = lua_gettop(L);
  each_counted(given, [&](const char* name) { count(L, control, counts, name, delta, created); });
  lua_settop(L, counts - 1);
}

void change_subscription(lua_State* L, int control, const char* given, int delta) {
  control = lua_absindex(L, control);
  change_subscription(L, control, given, delta, is_created(L, control));
}

const char* check_name(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TSTRING) luaL_typeerror(L, index, "event name");
  return lua_tostring(L, index);
}

int control_subscribe(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  change_subscription(L, 1, check_name(L, 2), 1);
  return 0;
}

int control_unsubscribe(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  change_subscription(L, 1, check_name(L, 2), -1);
  return 0;
}

void register_counted(lua_State* L, int control) {
  control = lua_absindex(L, control);
  if (push_field(L, control, Key::event_subscribe) != LUA_TTABLE) {
    lua_pop(L, 1);
    return;
  }
  const int counts = lua_gettop(L);
  const std::string id = id_of(L, control);
  // The names are the table's keys, alive while it stays on the stack (the
  // host's subscribe runs no script).
  std::vector<std::string_view> names;
  names.reserve(8);
  lua_pushnil(L);
  while (lua_next(L, counts)) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_tonumber(L, -1) > 0) names.push_back(lua::to_view(L, -2));
    lua_pop(L, 1);
  }
  // In name order, whatever order the record's table keeps.
  std::sort(names.begin(), names.end());
  for (const std::string_view name : names) host_call(L, "subscribe", id, {std::string(name)});
  lua_pop(L, 1);
}

int control_subscribe_now(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (is_created(L, 1)) register_counted(L, 1);
  return 0;
}

// ---- update_event, call, release_event -----------------------------------------

// update_event(control, name, handler)
void update(lua_State* L, int control, int name, int handler) {
  control = lua_absindex(L, control);
  name = lua_absindex(L, name);
  handler = lua_absindex(L, handler);
  if (push_raw(L, control, "event") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    set_raw(L, control, "event");
  }
  const int record = lua_gettop(L);
  lua_pushvalue(L, name);
  const bool had = lua_rawget(L, record) != LUA_TNIL;
  lua_pop(L, 1);
  if (lua_type(L, name) == LUA_TSTRING) {
    if (had) change_subscription(L, control, lua_tostring(L, name), -1);
    if (!lua_isnil(L, handler)) change_subscription(L, control, lua_tostring(L, name), 1);
  }
  lua_pushvalue(L, name);
  lua_pushvalue(L, handler);
  lua_rawset(L, record);
  lua_createtable(L, 2, 0);
  lua_pushliteral(L, "event");
  lua_rawseti(L, -2, 1);
  lua_pushvalue(L, name);
  lua_rawseti(L, -2, 2);
  emit_prop_changed(L, control, lua_gettop(L), handler);
  lua_settop(L, record - 1);
}

int ui_update_event(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (lua_isnil(L, 2)) luaL_argerror(L, 2, "event name expected");
  lua_settop(L, 3);
  update(L, 1, 2, 3);
  return 0;
}

// After the handler of `call`: stack 1 the control, 2 the error handler,
// then the first result.
int call_finish(lua_State* L, int status, lua_KContext) {
  if (status != LUA_OK && status != LUA_YIELD) {
    log_unhandled(L, status);
    return 0;
  }
  lua_settop(L, 3);
  lua_remove(L, 2);
  return 2;
}

// call(name, id, values...) -> the control and the handler's first result.
int event_call(lua_State* L) {
  const int n = lua_gettop(L);
  if (n < 2) return 0;
  const Keys keys = push_keys(L);
  if (!push_control(L, 2, keys.map)) return 0;
  const int control = lua_gettop(L);
  if (!push_handler(L, control, 1, keys)) return 0;
  lua_replace(L, 2);         // name, handler, values..., keys..., control
  lua_copy(L, control, 1);   // control, handler, values..., keys..., control
  lua_settop(L, n);
  push_error_handler(L);
  lua_insert(L, 2);   // control, message handler, handler, values...
  return lua::pcall<call_finish>(L, n - 2, 1, 2, 0);
}

int event_release(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  events::release(L, 1);
  return 0;
}

int set_long_click_timeout(lua_State* L) {
  event_data(L).long_click_ms = luaL_checknumber(L, 1);
  return 0;
}

// A bound `event`: (level, name, handler), or (level, record) for the
// whole record. Upvalue: the control.
int event_watcher(lua_State* L) {
  const int control = lua_upvalueindex(1);
  if (lua_gettop(L) >= 3) {
    update(L, control, 2, 3);
    return 0;
  }
  lua_settop(L, 2);
  // Handlers the new record no longer holds go, then each of its own is set.
  if (push_raw(L, control, "event") == LUA_TTABLE) {
    lua_createtable(L, 0, 0);
    const int old = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, old - 1)) {
      lua_pop(L, 1);
      lua_pushvalue(L, -1);
      lua_rawseti(L, old, static_cast<lua_Integer>(lua_rawlen(L, old)) + 1);
    }
    const auto names = static_cast<lua_Integer>(lua_rawlen(L, old));
    for (lua_Integer i = 1; i <= names; ++i) {
      lua_rawgeti(L, old, i);
      const bool kept = lua_istable(L, 2) && (lua_pushvalue(L, -1), lua_rawget(L, 2) != LUA_TNIL);
      if (lua_istable(L, 2)) lua_pop(L, 1);
      if (!kept) {
        lua_pushnil(L);
        update(L, control, -2, -1);
        lua_pop(L, 1);
      }
      lua_pop(L, 1);
    }
  }
  lua_settop(L, 2);
  if (!lua_istable(L, 2)) return 0;
  lua_pushnil(L);
  while (lua_next(L, 2)) {
    update(L, control, -2, -1);
    lua_pop(L, 1);
  }
  return 0;
}

const luaL_Reg kControlOperations[] = {
    {"subscribe", lua::fn<control_subscribe>},
    {"unsubscribe", lua::fn<control_unsubscribe>},
    {"subscribe_now", lua::fn<control_subscribe_now>},
    {nullptr, nullptr},
};

const luaL_Reg kEventFunctions[] = {
    {"call", lua::fn<event_call>},
    {"release_event", lua::fn<event_release>},
    {"set_long_click_timeout", lua::fn<set_long_click_timeout>},
    {nullptr, nullptr},
};

}  // namespace

namespace events {

void subscribe_handlers(lua_State* L, int control) {
  control = lua_absindex(L, control);
  if (push_raw(L, control, "event") != LUA_TTABLE) {
    lua_pop(L, 1);
    return;
  }
  const int record = lua_gettop(L);
  // The handlers' names in name order (the record's table keeps none): the
  // names are the record's keys, alive while it holds them.
  std::vector<const char*> names;
  lua_pushnil(L);
  while (lua_next(L, record)) {
    lua_pop(L, 1);
    if (lua_type(L, -1) == LUA_TSTRING) names.push_back(lua_tostring(L, -1));
  }
  std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  for (const char* name : names) change_subscription(L, control, name, 1);
  lua_pop(L, 1);
}

void subscribe_now(lua_State* L, int control) { register_counted(L, control); }

void subscribe(lua_State* L, int control, const char* name) { change_subscription(L, control, name, 1); }

void subscribe_new(lua_State* L, int control, std::span<const char* const> names) {
  control = lua_absindex(L, control);
  // The counts in C++ first, as `count` would leave them, then one record
  // of the right size.
  std::array<std::pair<const char*, lua_Integer>, 16> counts{};
  size_t used = 0;
  auto add = [&counts, &used](const char* name) {
    for (size_t i = 0; i < used; ++i) {
      if (std::strcmp(counts[i].first, name) == 0) {
        ++counts[i].second;
        return true;
      }
    }
    if (used == counts.size()) return false;
    counts[used++] = {name, 1};
    return true;
  };
  bool fits = push_field(L, control, Key::event_subscribe) == LUA_TNIL;
  lua_pop(L, 1);
  for (const char* given : names) {
    each_counted(given, [&](const char* name) { fits = fits && add(name); });
  }
  if (!fits) {
    for (const char* name : names) change_subscription(L, control, name, 1, false);
    return;
  }
  lua_createtable(L, 0, static_cast<int>(used));
  for (size_t i = 0; i < used; ++i) {
    lua_pushstring(L, counts[i].first);
    lua_pushinteger(L, counts[i].second);
    lua_rawset(L, -3);
  }
  set_field(L, control, Key::event_subscribe);
}

void release(lua_State* L, int control) {
  control = lua_absindex(L, control);
  auto& long_clicks = event_data(L).long_clicks;
  if (!long_clicks.empty() && ui::field_flag(L, control, ui::Key::removed)) long_clicks.erase(lua_topointer(L, control));
  if (!raw_flag(L, control, "_mouse_enter")) return;
  const int top = lua_gettop(L);
  const Dispatch d{push_keys(L), false};
  lua_pushstring(L, "on_mouse_leave");
  mouse_leave(L, control, lua_gettop(L), d);
  lua_settop(L, top);
}

void push_event_watcher(lua_State* L, int control) {
  lua_pushvalue(L, control);
  lua::push<event_watcher>(L, 1);
}

}  // namespace events

int open_ui_event(lua_State* L) {
  auto& ui = data(L);
  auto& state = event_data(L);
  state.long_click_ms = 1000;
  push_ref(L, ui.mt);
  lua::set_functions(L, kControlOperations);
  lua_pop(L, 1);
  set_guarded_native(L, lua::fn<dispatch>, dispatch_from_host);
  if (find_global_table(L, "ui_events")) {
    for (size_t i = 0; i < kEvents.size(); ++i) {
      lua_pushstring(L, kEvents[i].name);
      lua_pushinteger(L, static_cast<lua_Integer>(kEvents[i].kind));
      push_keys(L);
      lua_pushlightuserdata(L, &guarded_native(L));
      lua::push<dispatch>(L, kDispatchUpvalues);
      lua_setfield(L, -2, kEvents[i].name);
    }
  }
  lua_pop(L, 1);
  push_ref(L, ui.ui);
  lua::push<ui_update_event>(L);
  lua_setfield(L, -2, "update_event");
  lua_newtable(L);
  lua::set_functions(L, kEventFunctions);
  lua_pushvalue(L, -1);
  lua_setfield(L, -3, "event");
  return 1;
}

}  // namespace framework
