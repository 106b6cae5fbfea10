// The exit capsule: a class-based component without a base, a band along
// the top of the screen holding the capsule. A press in the band slides
// the capsule down; it slides back up after a quiet wait; it can be dragged
// sideways; a click sends the state message "退出" unless the map gave it
// its own click action. Its run-time handles are fields of the instance.
#include "controls/exit_capsule/exit_capsule_binding.hpp"

#include <cmath>
#include <string>

#include "controls/exit_capsule/capsule_motion.hpp"
#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "gui/component/component_binding.hpp"
#include "gui/scale/scale_binding.hpp"
#include "host/script_state.hpp"
#include "lobby/lobby/lobby_binding.hpp"
#include "lobby/modules.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::set_raw;

const char kHandle = 0;  // the component's type handle, one per state

constexpr const char* kHiddenPicture = "image/exit_capsule/退出按钮-隐藏状态.png";
constexpr const char* kDefaultPicture = "image/exit_capsule/退出按钮-默认状态.png";
constexpr const char* kFrameEvent = "游戏-更新";

host::ScriptState& state_of(lua_State* L) { return host::ScriptState::of(L); }

// ---- the bind interface -------------------------------------------------------

void push_bind(lua_State* L, int self) {
  // luaL_error does not return, so callers can rely on a table being on top.
  if (lua_getfield(L, self, "bind") != LUA_TTABLE) luaL_error(L, "exit_capsule has no bind");
}

// bind[field] = the value on top (popped).
void write_bind(lua_State* L, int self, const char* field) {
  // Made absolute because the value is already on the stack and push_bind adds another.
  self = lua_absindex(L, self);
  push_bind(L, self);
  lua_insert(L, -2);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

void write_number(lua_State* L, int self, const char* field, double value) {
  lua_pushnumber(L, value);
  write_bind(L, self, field);
}

void write_picture(lua_State* L, int self, const char* picture) {
  lua_pushstring(L, picture);
  write_bind(L, self, "_capsule_bg");
}

// A missing or non-numeric field reads as 0. Both the number and the bind are popped, so calls can
// be chained in one expression.
double read_number(lua_State* L, int self, const char* field) {
  push_bind(L, self);
  lua_getfield(L, -1, field);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 2);
  return value;
}

struct Offset {
  double x = 0;
  double y = 0;
};

// Anything but a table reads as {0, 0}. The inner pop drops the two coordinates, the last one the
// field and the bind.
Offset read_offset(lua_State* L, int self) {
  push_bind(L, self);
  Offset offset;
  if (lua_getfield(L, -1, "_capsule_relative") == LUA_TTABLE) {
    lua_geti(L, -1, 1);
    lua_geti(L, -2, 2);
    offset = {lua_tonumber(L, -2), lua_tonumber(L, -1)};
    lua_pop(L, 2);
  }
  lua_pop(L, 2);
  return offset;
}

// Pushes the list {a, b}.
void push_pair(lua_State* L, double a, double b) {
  lua_createtable(L, 2, 0);
  lua_pushnumber(L, a);
  lua_rawseti(L, -2, 1);
  lua_pushnumber(L, b);
  lua_rawseti(L, -2, 2);
}

// Every write replaces the whole pair.
void write_offset(lua_State* L, int self, Offset offset) {
  self = lua_absindex(L, self);
  push_pair(L, offset.x, offset.y);
  write_bind(L, self, "_capsule_relative");
}

// Pushes props[name].
void push_prop(lua_State* L, int self, const char* name) {
  lua_getfield(L, self, "props");
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

double number_prop(lua_State* L, int self, const char* name, double fallback) {
  push_prop(L, self, name);
  // lua_isnumber also accepts a numeric string, so "200" counts as 200; nil and other types give
  // the fallback.
  const double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : fallback;
  lua_pop(L, 1);
  return value;
}

// ---- handles ----------------------------------------------------------------

// Calls handle:remove() on the handle in `field` and clears the field.
void end_handle(lua_State* L, int self, const char* field) {
  // Clearing the field is as important as the remove call: press takes a set move_capsule_y_trg
  // for a slide in progress. On a nil field no call is made, so callers need not test first.
  self = lua_absindex(L, self);
  if (push_raw(L, self, field) == LUA_TTABLE && lua_getfield(L, -1, "remove") == LUA_TFUNCTION) {
    lua_pushvalue(L, -2);
    lua_call(L, 1, 0);
  } else if (lua_istable(L, -1)) {
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  lua_pushnil(L);
  set_raw(L, self, field);
}

// The timer has its own function because it is ended through timers::remove, not through a remove
// method. The cleared field tells press and drag_frame that no wait is running.
void end_timer(lua_State* L, int self) {
  self = lua_absindex(L, self);
  push_raw(L, self, "move_capsule_y_back_timer");
  framework::timers::remove(L, -1);
  lua_pop(L, 1);
  lua_pushnil(L);
  set_raw(L, self, "move_capsule_y_back_timer");
}

bool has_field(lua_State* L, int self, const char* field) {
  const bool held = push_raw(L, self, field) != LUA_TNIL;
  lua_pop(L, 1);
  return held;
}

// Registers the C closure on top (popped) for the game event `name` on the
// game facade and stores its trigger in `field`.
void register_game_event(lua_State* L, int self, const char* name, const char* field) {
  // Overwrites `field` without ending a trigger already in it, so a caller that may find one there
  // must call end_handle first, as bind_event, retract and on_capsule_down do.
  self = lua_absindex(L, self);
  // The closure's position is fixed now, as the arguments pushed next would shift a relative
  // index.
  const int handler = lua_gettop(L);
  lua_pushcfunction(L, lua::fn<framework::events::event_register>);
  framework::push_game_facade(L);
  lua_pushstring(L, name);
  lua_pushvalue(L, handler);
  lua_call(L, 3, 1);
  set_raw(L, self, field);
  lua_pop(L, 1);
}

// ---- slides -------------------------------------------------------------------

capsule::Easing easing_of(lua_State* L, int self) {
  // The prop is either a list {p1x, p1y, p2x, p2y}, where a missing number counts as 0, or a name.
  // An unknown name or any other type gives the Easing defaults, the same curve as "ease".
  push_prop(L, self, "transition_type");
  capsule::Easing easing;
  if (lua_type(L, -1) == LUA_TTABLE) {
    double p[4] = {};
    for (int i = 0; i < 4; ++i) {
      lua_geti(L, -1, i + 1);
      p[i] = lua_tonumber(L, -1);
      lua_pop(L, 1);
    }
    easing = {p[0], p[1], p[2], p[3]};
  } else if (lua_type(L, -1) == LUA_TSTRING) {
    easing = capsule::named_easing(lua::to_view(L, -1)).value_or(capsule::Easing{});
  }
  lua_pop(L, 1);
  return easing;
}

// What a slide down and the slide up after it use, read when the slide
// down starts.
struct SlideParams {
  // The values travel from closure to closure as upvalues, so changing a prop during a slide takes
  // effect at the next slide down.
  capsule::Easing easing;
  double time = 150;
  double wait = 3000;
};

void push_params(lua_State* L, const SlideParams& p) {
  // The order must match params_at, and the six values count towards the closure sizes given in
  // start_slide and slide_frame.
  for (double v : {p.easing.p1x, p.easing.p1y, p.easing.p2x, p.easing.p2y, p.time, p.wait}) {
    lua_pushnumber(L, v);
  }
}

// Reads the parameters pushed by push_params from upvalues first..first+5.
SlideParams params_at(lua_State* L, int first) {
  auto at = [&](int i) { return lua_tonumber(L, lua_upvalueindex(first + i)); };
  return {{at(0), at(1), at(2), at(3)}, at(4), at(5)};
}

// Declared ahead because the functions form a circle: start_slide registers slide_frame, which
// sets the timer for retract, which calls start_slide.
void start_slide(lua_State* L, int self, bool down, const SlideParams& params);

// The retract timer. Upvalues: the instance, then the slide parameters.
int retract(lua_State* L) {
  const int self = lua_upvalueindex(1);
  const SlideParams params = params_at(L, 2);
  // start_slide stores a new trigger in this field, so one still there has to be ended before its
  // handle is lost.
  end_handle(L, self, "move_capsule_y_trg");
  start_slide(L, self, false, params);
  lua_pushnil(L);
  // Cleared because the timer has done its work; otherwise the next press would try to restart it
  // instead of starting a slide.
  set_raw(L, self, "move_capsule_y_back_timer");
  return 0;
}

// One frame of a slide: (trigger, ms). Upvalues: the instance, the start
// time, down (a boolean), then the slide parameters.
int slide_frame(lua_State* L) {
  const int self = lua_upvalueindex(1);
  const double started = lua_tonumber(L, lua_upvalueindex(2));
  const bool down = lua_toboolean(L, lua_upvalueindex(3)) != 0;
  const SlideParams params = params_at(L, 4);
  // The elapsed share of the slide: 75 ms into a slide of 150 ms gives 0.5. With a time of 0 the
  // quotient is infinite or not a number, neither of which is below 1, so the slide ends on its
  // first frame.
  const double t = (static_cast<double>(framework::timers::now(L)) - started) / params.time;
  // Both ends are read anew on each frame, so a layout change during the slide moves its target.
  const double low = read_number(L, self, "_min_relative_y");
  const double high = read_number(L, self, "_max_relative_y");
  const Offset offset = read_offset(L, self);
  if (t < 1) {
    const double p = capsule::progress(t, params.easing);
    // x is written back as just read, so a drag can move the capsule sideways while it slides.
    // From -24.8 to 27.9 with p = 0.5375 the way down is at about 3.53 and the way up at about
    // -0.43.
    write_offset(L, self, {offset.x, down ? low + (high - low) * p : high - (high - low) * p});
    return 0;
  }
  // The frames do not fall exactly on t = 1, so the end position is written outright.
  write_offset(L, self, {offset.x, down ? high : low});
  // Ends the trigger this handler runs under; after that the field is empty and press no longer
  // sees a slide.
  end_handle(L, self, "move_capsule_y_trg");
  if (down) {
    lua_pushvalue(L, self);
    push_params(L, params);
    // Seven upvalues: the instance and six parameters, which retract reads from 2 on.
    lua::push<retract>(L, 7);
    framework::timers::push_wait(L, params.wait, lua_gettop(L));
    set_raw(L, self, "move_capsule_y_back_timer");
    // The timer went into the field, so what is left to pop is the closure.
    lua_pop(L, 1);
  } else {
    // The picture changes once the capsule is fully up, not when it begins to rise.
    write_picture(L, self, kHiddenPicture);
  }
  return 0;
}

// Expects no slide trigger in the field: press checks for one and retract ends it. The nine
// upvalues are the instance, the start time, the direction and six parameters, in the order
// slide_frame reads them.
void start_slide(lua_State* L, int self, bool down, const SlideParams& params) {
  self = lua_absindex(L, self);
  lua_pushvalue(L, self);
  lua_pushnumber(L, static_cast<double>(framework::timers::now(L)));
  lua_pushboolean(L, down);
  push_params(L, params);
  lua::push<slide_frame>(L, 9);
  register_game_event(L, self, kFrameEvent, "move_capsule_y_trg");
}

// ---- presses ------------------------------------------------------------------

bool accepts(lua_State* L, int self, double x, double y) {
  push_prop(L, self, "condition_func");
  // nil and false both mean no condition. Otherwise the function is called with the instance and
  // its answer replaces the band test, so it can accept a press anywhere on the screen.
  if (!lua_isnil(L, -1) && !(lua_isboolean(L, -1) && !lua_toboolean(L, -1))) {
    lua_pushvalue(L, self);
    lua_call(L, 1, 1);
    const bool accepted = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return accepted;
  }
  lua_pop(L, 1);
  const auto screen = state_of(L).services().screen.resolution();
  // Just the two sizes in_band reads are filled in. They come from the bind, so a width or height
  // set through the props counts as well.
  capsule::Layout band;
  band.panel_width = read_number(L, self, "panel_width");
  band.panel_height = read_number(L, self, "panel_height");
  return capsule::in_band(band, screen.width, framework::scale::current(L), x, y);
}

void press(lua_State* L, int self, double x, double y) {
  // An accepted press meets one of three states: sliding, where just the picture changes; down and
  // waiting, where the wait starts over; or at rest, where a slide down begins.
  self = lua_absindex(L, self);
  if (!accepts(L, self, x, y)) return;
  write_picture(L, self, kDefaultPicture);
  // Holds for both directions, so a press during the slide up does not turn the capsule around.
  if (has_field(L, self, "move_capsule_y_trg")) return;
  if (push_raw(L, self, "move_capsule_y_back_timer") != LUA_TNIL) {
    framework::timers::restart(L, -1);
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  // Read here, once per slide down; the slide up that follows reuses the same values.
  SlideParams params;
  params.easing = easing_of(L, self);
  params.time = number_prop(L, self, "transition_time", 150);
  params.wait = number_prop(L, self, "time_wait", 3000);
  start_slide(L, self, true, params);
}

// mouse_down_event(self, x, y): without a point, at the pointer.
int mouse_down_event(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // A point needs both coordinates; when one is missing the other is ignored and the pointer is
  // used.
  if (lua_isnoneornil(L, 2) || lua_isnoneornil(L, 3)) {
    const auto pointer = state_of(L).services().screen.mouse();
    press(L, 1, pointer.x, pointer.y);
  } else {
    press(L, 1, luaL_checknumber(L, 2), luaL_checknumber(L, 3));
  }
  return 0;
}

// Point (1, 1) lies in the band that layout gives: it spans the whole width, so its left edge is
// 0. The press still goes through accepts, so condition_func can turn it down.
void synthetic_press(lua_State* L, int self) { press(L, self, 1, 1); }

// ---- layout ---------------------------------------------------------------------

void deal_resolution(lua_State* L, int self) {
  self = lua_absindex(L, self);
  const auto screen = state_of(L).services().screen.resolution();
  // The resolution is in pixels; the results written below are in layout units, except that no
  // prop is touched: they go straight to the bind.
  const auto layout = capsule::layout(screen.width, screen.height, framework::scale::current(L));
  write_number(L, self, "panel_width", layout.panel_width);
  write_number(L, self, "panel_height", layout.panel_height);
  write_number(L, self, "capsule_width", layout.capsule_width);
  write_number(L, self, "_min_relative_y", layout.hidden_y);
  write_number(L, self, "_max_relative_y", layout.shown_y);
  // Puts the capsule back at its home x and its resting height, so a position reached by dragging
  // is lost on a layout change.
  write_offset(L, self, {layout.home_x, layout.hidden_y});
}

int deal_resolution_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  deal_resolution(L, 1);
  return 0;
}

// "画面-分辨率变化" and "画面-分辨率缩放变化". Upvalue: the instance.
int on_resolution(lua_State* L) {
  deal_resolution(L, lua_upvalueindex(1));
  // Follows the layout because accepts compares the point with the panel size just written.
  synthetic_press(L, lua_upvalueindex(1));
  return 0;
}

// "开始游戏" (code). Upvalue: the instance.
int on_start_game(lua_State* L) {
  // The type test keeps out the string "0", which lua_tonumber alone would turn into 0.
  if (lua_type(L, 1) == LUA_TNUMBER && lua_tonumber(L, 1) == 0) synthetic_press(L, lua_upvalueindex(1));
  return 0;
}

// ---- drag and click -------------------------------------------------------------

// "鼠标-按下" (trigger, button). Upvalue: the instance.
int on_screen_press(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // The event's arguments are not read: the place comes from the pointer and the button makes no
  // difference.
  const auto pointer = state_of(L).services().screen.mouse();
  press(L, self, pointer.x, pointer.y);
  return 0;
}

// "鼠标-松开": ends a running drag. Upvalue: the instance.
int on_screen_release(lua_State* L) {
  // Just the drag ends here. The slide and the wait go on, and has_move stays set for the click
  // that on_capsule_click has to swallow.
  end_handle(L, lua_upvalueindex(1), "move_capsule_trg");
  return 0;
}

// One frame of a drag. Upvalues: the instance, the last pointer x, the
// largest x offset, the scale, the x offset when the drag began.
int drag_frame(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // Restarted on each frame, so the capsule does not slide up while it is held; the quiet wait
  // counts from the last frame of the drag.
  if (push_raw(L, self, "move_capsule_y_back_timer") != LUA_TNIL) framework::timers::restart(L, -1);
  lua_pop(L, 1);
  const double x = state_of(L).services().screen.mouse().x;
  const double last = lua_tonumber(L, lua_upvalueindex(2));
  const Offset offset = read_offset(L, self);
  // The pointer moves in pixels and the offset in layout units: from x = 100, 30 pixels at scale
  // 1.5 give 120.
  const double moved = capsule::dragged_x(offset.x, x - last, lua_tonumber(L, lua_upvalueindex(4)),
                                          lua_tonumber(L, lua_upvalueindex(3)));
  lua_pushnumber(L, x);
  // The upvalue remembers this frame's pointer, so the next frame measures its step from here and
  // not from the start of the drag.
  lua_replace(L, lua_upvalueindex(2));
  // y is kept as read, which leaves the height to a slide running at the same time.
  write_offset(L, self, {moved, offset.y});
  write_picture(L, self, kHiddenPicture);
  // Measured from where the drag began: starting at 300, an offset of 310 still counts as a click
  // and 311 as a move. Once set, the flag stays even if the capsule is dragged back.
  if (!framework::raw_flag(L, self, "has_move") &&
      std::abs(moved - lua_tonumber(L, lua_upvalueindex(5))) > capsule::kMoveMark) {
    lua_pushboolean(L, 1);
    set_raw(L, self, "has_move");
  }
  return 0;
}

// The capsule's mouse-down: starts a drag. Upvalue: the instance.
int on_capsule_down(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // A drag whose release did not arrive would still be registered, and its handle would be
  // overwritten below.
  end_handle(L, self, "move_capsule_trg");
  lua_pushvalue(L, self);
  lua_pushnumber(L, state_of(L).services().screen.mouse().x);
  // The furthest x at which the capsule's right edge still fits: 414 - 62 = 352. It is fixed for
  // the whole drag, as is the scale.
  lua_pushnumber(L, read_number(L, self, "panel_width") - read_number(L, self, "capsule_width"));
  lua_pushnumber(L, framework::scale::current(L));
  lua_pushnumber(L, read_offset(L, self).x);
  lua::push<drag_frame>(L, 5);
  register_game_event(L, self, kFrameEvent, "move_capsule_trg");
  return 0;
}

// The capsule's click. Upvalue: the instance.
int on_capsule_click(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // The click that ends a drag is used up here, and clearing the flag makes the next one count
  // again.
  if (framework::raw_flag(L, self, "has_move")) {
    lua_pushnil(L);
    set_raw(L, self, "has_move");
    return 0;
  }
  push_prop(L, self, "click_func");
  // click_func takes the place of the message entirely and is called without arguments; a value
  // that is no function is dropped and the message goes out.
  if (lua_isfunction(L, -1)) {
    lua_call(L, 0, 0);
  } else {
    lua_pop(L, 1);
    lua_pushcfunction(L, lua::fn<lobby::send_luastate_broadcast>);
    lua_pushstring(L, "退出");
    lua_newtable(L);
    lua_call(L, 2, 0);
  }
  write_picture(L, self, kDefaultPicture);
  return 0;
}

// ---- hooks ----------------------------------------------------------------------

// bind_event(self): the screen's press and release, anew each call.
int bind_event(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // Both old triggers are ended first, since a second call would otherwise overwrite their handles
  // and on_remove could no longer reach them.
  end_handle(L, 1, "mouse_trg1");
  end_handle(L, 1, "mouse_trg2");
  lua_pushvalue(L, 1);
  lua::push<on_screen_press>(L, 1);
  register_game_event(L, 1, "鼠标-按下", "mouse_trg1");
  lua_pushvalue(L, 1);
  lua::push<on_screen_release>(L, 1);
  register_game_event(L, 1, "鼠标-松开", "mouse_trg2");
  return 0;
}

// A prop setter that writes the value to the bind field of the prop's
// name: (value, ...). Upvalues: the instance, the name.
int bind_setter(lua_State* L) {
  // Leaves just the new value, on top where write_bind takes it; the other arguments are not used,
  // so an unchanged value is written too.
  lua_settop(L, 1);
  write_bind(L, lua_upvalueindex(1), lua_tostring(L, lua_upvalueindex(2)));
  return 0;
}

// capsule_width also moves the two offsets to ∓0.75 of it.
int capsule_width_setter(lua_State* L) {
  lua_settop(L, 1);
  // Read before write_bind pops it. A width of 60 gives offsets of -45 and 45; capsule::layout
  // uses other factors, so these hold until the next deal_resolution writes its own.
  const double width = lua_tonumber(L, 1);
  write_bind(L, lua_upvalueindex(1), "capsule_width");
  write_number(L, lua_upvalueindex(1), "_min_relative_y", -0.75 * width);
  write_number(L, lua_upvalueindex(1), "_max_relative_y", 0.75 * width);
  return 0;
}

// props[name] = {default = the value on top (popped; nil for none), setter}.
void add_prop(lua_State* L, int self, int props, const char* name,
              lua_CFunction setter = lua::fn<bind_setter>) {
  lua_createtable(L, 0, 2);
  // Slides the new record under the default, which setfield can then take from the top. A nil
  // default leaves the field out.
  lua_insert(L, -2);
  lua_setfield(L, -2, "default");
  // Every setter gets both upvalues, instance first, so bind_setter and capsule_width_setter can
  // be exchanged without touching this code.
  lua_pushvalue(L, self);
  lua_pushstring(L, name);
  lua_pushcclosure(L, setter, 2);
  lua_setfield(L, -2, "setter");
  lua_setfield(L, props, name);
}

void set_text(lua_State* L, int record, const char* key, const char* value) {
  // Callers pass -1 for the table on top, which would mean the text once that is pushed.
  record = lua_absindex(L, record);
  lua_pushstring(L, value);
  lua_setfield(L, record, key);
}

// The capsule: the band's one child.
void push_capsule_template(lua_State* L, int self) {
  lua_createtable(L, 0, 8);
  const int node = lua_gettop(L);
  set_text(L, node, "__ui_type", "panel");
  set_text(L, node, "name", "capsule");
  lua_pushboolean(L, 0);
  lua_setfield(L, node, "static");
  lua_createtable(L, 0, 4);
  set_text(L, -1, "row_self", "start");
  set_text(L, -1, "col_self", "start");
  push_pair(L, 62, 40);
  lua_setfield(L, -2, "ratio");
  lua_setfield(L, node, "layout");
  lua_createtable(L, 0, 2);
  // Each handler closure needs a copy of the instance, as the events are handled without it among
  // their arguments.
  lua_pushvalue(L, self);
  lua::push<on_capsule_down>(L, 1);
  lua_setfield(L, -2, "on_mouse_down");
  lua_pushvalue(L, self);
  lua::push<on_capsule_click>(L, 1);
  lua_setfield(L, -2, "on_click");
  lua_setfield(L, node, "event");
  // The values here are names of bind fields, not contents: write_picture fills _capsule_bg,
  // write_offset _capsule_relative, and deal_resolution capsule_width. Renaming one means changing
  // both places.
  lua_createtable(L, 0, 3);
  set_text(L, -1, "image", "_capsule_bg");
  set_text(L, -1, "show", "show");
  lua_createtable(L, 0, 2);
  set_text(L, -1, "width", "capsule_width");
  set_text(L, -1, "relative", "_capsule_relative");
  lua_setfield(L, -2, "layout");
  lua_setfield(L, node, "bind");
}

void push_band_template(lua_State* L, int self) {
  lua_createtable(L, 1, 6);
  const int node = lua_gettop(L);
  set_text(L, node, "__ui_type", "panel");
  lua_pushboolean(L, 1);
  lua_setfield(L, node, "static");
  lua_pushboolean(L, 1);
  lua_setfield(L, node, "show");
  lua_createtable(L, 0, 2);
  // Centred along the top edge, which in_band assumes when it works out the band's left and right
  // sides.
  set_text(L, -1, "row_self", "center");
  set_text(L, -1, "col_self", "start");
  lua_setfield(L, node, "layout");
  lua_createtable(L, 0, 2);
  set_text(L, -1, "z_index", "z_index");
  lua_createtable(L, 0, 2);
  set_text(L, -1, "width", "panel_width");
  set_text(L, -1, "height", "panel_height");
  lua_setfield(L, -2, "layout");
  lua_setfield(L, node, "bind");
  push_capsule_template(L, self);
  // Child 1 of the node, pushed last so that the band is complete beneath it.
  lua_rawseti(L, node, 1);
}

int define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  framework::log_line(L, host::Level::info, "exit_capsule:define()");
  // Twelve props, counting the two with an underscore that the code itself keeps up to date.
  lua_createtable(L, 0, 12);
  const int props = lua_gettop(L);
  // The three sizes are starting values: init calls deal_resolution, which writes sizes for the
  // real screen to the bind.
  lua_pushinteger(L, 2160);
  add_prop(L, 1, props, "panel_width");
  lua_pushinteger(L, 240);
  add_prop(L, 1, props, "panel_height");
  lua_pushinteger(L, 60);
  add_prop(L, 1, props, "capsule_width", lua::fn<capsule_width_setter>);
  lua_pushstring(L, "ease");
  add_prop(L, 1, props, "transition_type");
  lua_pushinteger(L, 150);
  add_prop(L, 1, props, "transition_time");
  lua_pushinteger(L, 3000);
  add_prop(L, 1, props, "time_wait");
  lua_pushinteger(L, 9999);
  add_prop(L, 1, props, "z_index");
  // add_prop takes one value from the stack in any case, so a prop without a default needs this
  // nil.
  lua_pushnil(L);
  add_prop(L, 1, props, "condition_func");
  lua_pushnil(L);
  add_prop(L, 1, props, "click_func");
  lua_pushstring(L, kHiddenPicture);
  add_prop(L, 1, props, "_capsule_bg");
  push_pair(L, 0, 0);
  add_prop(L, 1, props, "_capsule_relative");
  lua_pushboolean(L, 1);
  add_prop(L, 1, props, "show");
  lua_setfield(L, 1, "props");
  push_band_template(L, 1);
  lua_setfield(L, 1, "template");
  return 0;
}

int init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  framework::log_line(L, host::Level::info, "exit_capsule:init()");
  // Called through the field, so a bind_event replaced on the component or the instance is the one
  // used.
  lua_getfield(L, 1, "bind_event");
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
  // Has to come before the press below, which tests its point against the panel size in the bind.
  deal_resolution(L, 1);
  lua_pushvalue(L, 1);
  lua::push<on_resolution>(L, 1);
  register_game_event(L, 1, "画面-分辨率变化", "resolution_trg");
  lua_pushvalue(L, 1);
  lua::push<on_resolution>(L, 1);
  register_game_event(L, 1, "画面-分辨率缩放变化", "resolution_trg2");
  // Shows the capsule once at the start: it slides down and, after the wait, back up.
  synthetic_press(L, 1);
  // This event is registered with the lobby rather than on the game facade, but its trigger is
  // kept in a field and ended by on_remove like the others.
  lua_pushcfunction(L, lua::fn<lobby::register_event>);
  lua_pushstring(L, "开始游戏");
  lua_pushvalue(L, 1);
  lua::push<on_start_game>(L, 1);
  lua_call(L, 2, 1);
  set_raw(L, 1, "start_trg");
  return 0;
}

int on_remove(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  // Each of these handlers holds the instance and would go on working on a removed component. A
  // new trigger field has to be added to this list.
  for (const char* field : {"mouse_trg1", "mouse_trg2", "resolution_trg", "resolution_trg2",
                            "start_trg", "move_capsule_y_trg", "move_capsule_trg"}) {
    end_handle(L, 1, field);
  }
  // The timer is no trigger with a remove method, so it is ended separately; left running, it
  // would start another slide.
  end_timer(L, 1);
  return 0;
}

// get_bezier(t, p1x, p1y, p2x, p2y) -> x, y
int get_bezier(lua_State* L) {
  // Arguments that are not numbers raise an error, but t is not limited to 0..1. With t = 0.5 and
  // the points of "ease" the result is 0.3125, 0.5375.
  const capsule::Easing easing{luaL_checknumber(L, 2), luaL_checknumber(L, 3),
                               luaL_checknumber(L, 4), luaL_checknumber(L, 5)};
  const auto [x, y] = capsule::bezier(luaL_checknumber(L, 1), easing);
  lua_pushnumber(L, x);
  lua_pushnumber(L, y);
  return 2;
}

const luaL_Reg kOperations[] = {
    {"define", lua::fn<define>},
    {"init", lua::fn<init>},
    {"on_remove", lua::fn<on_remove>},
    {"bind_event", lua::fn<bind_event>},
    {"deal_resolution", lua::fn<deal_resolution_method>},
    {"mouse_down_event", lua::fn<mouse_down_event>},
    {"get_bezier", lua::fn<get_bezier>},
    {nullptr, nullptr},
};

// The easing table, as records {P1x, P1y, P2x, P2y} by name.
void push_bezier_table(lua_State* L) {
  lua_createtable(L, 0, 5);
  for (const char* name : {"ease", "linear", "ease_in", "ease_out", "ease_in_out"}) {
    // Dereferenced without a test, so each name listed here must be in the table of
    // capsule::named_easing.
    const auto easing = *capsule::named_easing(name);
    lua_createtable(L, 4, 0);
    int i = 0;
    for (double v : {easing.p1x, easing.p1y, easing.p2x, easing.p2y}) {
      lua_pushnumber(L, v);
      // Counts from 1 in the order easing_of reads, so an entry of this table can be given as
      // transition_type.
      lua_rawseti(L, -2, ++i);
    }
    lua_setfield(L, -2, name);
  }
}

}  // namespace

int open_exit_capsule(lua_State* L) {
  if (framework::push_kept(L, &kHandle)) return 1;
  auto& state = state_of(L);
  // Both modules are loaded before the component is made; init and the click later call into the
  // lobby.
  state.load(L, framework::module_names::ui);
  state.load(L, lobby::module_names::lobby);
  lua_pushcfunction(L, lua::fn<framework::components::ui_component>);
  lua_pushstring(L, "exit_capsule");
  // Gives the type handle, to which the loop adds the hooks and methods until it meets the row
  // with the null name.
  lua_call(L, 1, 1);
  const int handle = lua_gettop(L);
  for (const luaL_Reg* op = kOperations; op->name != nullptr; ++op) {
    lua_pushcfunction(L, op->func);
    lua_setfield(L, handle, op->name);
  }
  push_bezier_table(L);
  lua_setfield(L, handle, "bezier_table");
  // Kept once complete, so a failed load is tried again by the next call and a finished one is
  // handed out unchanged.
  framework::keep(L, &kHandle);
  return 1;
}

}  // namespace controls
