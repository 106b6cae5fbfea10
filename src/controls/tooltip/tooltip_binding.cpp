// `appui_tooltip` wraps controls and shows an `appui_tip` for them: after a
// delay once the pointer rests on them, or on demand. The tip is placed
// beside its target (tip_placement) on the frame after each showing and
// every 20 ms while shown.
#include "controls/tooltip/tooltip_binding.hpp"

#include <string>

#include "controls/basic/basic_binding.hpp"
#include "controls/module_names.hpp"
#include "controls/support/component_kit.hpp"
#include "controls/theme/theme_binding.hpp"
#include "controls/theme/theme_defaults.hpp"
#include "controls/tooltip/tip_placement.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "gui/ui/ui_tree.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls {

namespace {

using framework::push_raw;
using framework::set_raw;

// Only the addresses of these two matter, as distinct keys for open_on_basic; the value 0 means
// nothing.
const char kTip = 0;
const char kTooltip = 0;

// Calls self[field]:operation(). A field that holds no table, such as a timer not made yet, is
// popped and nothing is called.
void call_timer(lua_State* L, int self, const char* field, const char* operation) {
  if (push_raw(L, self, field) == LUA_TTABLE) {
    lua_getfield(L, -1, operation);
    // Puts the function below the handle, which thereby becomes its one argument.
    lua_insert(L, -2);
    lua_call(L, 1, 0);
  } else {
    lua_pop(L, 1);
  }
}

// Calls self:auto_remove(handle) with the handle on top of the stack and pops it, so the caller's
// stack ends one lower.
void auto_remove(lua_State* L, int self) {
  self = lua_absindex(L, self);
  const int handle = lua_gettop(L);
  lua_getfield(L, self, "auto_remove");
  lua_pushvalue(L, self);
  lua_pushvalue(L, handle);
  lua_call(L, 2, 0);
  lua_pop(L, 1);
}

using kit::Rect;
using kit::rect_of;

void push_pair(lua_State* L, double a, double b) {
  lua_createtable(L, 2, 0);
  lua_pushnumber(L, a);
  lua_rawseti(L, -2, 1);
  lua_pushnumber(L, b);
  lua_rawseti(L, -2, 2);
}

// Turns a number on top into its text, in place; other values stay.
void number_to_text(lua_State* L) {
  if (lua_type(L, -1) == LUA_TNUMBER) lua_tolstring(L, -1, nullptr);
}

// A text prop; a number counts as its text.
std::string text_prop(lua_State* L, int self, const char* name) {
  kit::push_prop(L, self, name);
  number_to_text(L);
  // The text is copied before the pop, since Lua may free the string once it has left the stack. A
  // prop that is neither text nor number reads as empty.
  std::string text = lua_type(L, -1) == LUA_TSTRING ? std::string(lua::to_view(L, -1)) : "";
  lua_pop(L, 1);
  return text;
}

// ---- the tip ----------------------------------------------------------------------

void update_position(lua_State* L, int self) {
  self = lua_absindex(L, self);
  // Until mark_created has run, on the timer step after tip_init, a call does nothing.
  if (!framework::raw_flag(L, self, "created")) return;
  Rect target, root, own;
  push_raw(L, self, "target");
  const bool has_target = rect_of(L, -1, target);
  lua_pop(L, 1);
  basic::push_root_ui(L, self);
  const bool has_root = rect_of(L, -1, root);
  lua_pop(L, 1);
  push_raw(L, self, "ui");
  const bool has_own = rect_of(L, -1, own);
  lua_pop(L, 1);
  // Without all three rectangles the last written position stays; the 20 ms loop tries again while
  // the tip is shown.
  if (!has_target || !has_root || !has_own) return;
  const auto place = tip::parse_place(text_prop(L, self, "place")).value_or(tip::Place::top);
  const auto align = tip::parse_align(text_prop(L, self, "align")).value_or(tip::Align::center);
  // The tip's own measured size goes in, so a text that changes while the tip is shown moves it at
  // the next tick.
  const auto p = tip::place_tip({target.x, target.y, target.w, target.h}, root.w, root.h, own.w, own.h,
                                place, align);
  push_pair(L, p.arrow_x, p.arrow_y);
  kit::write_bind(L, self, "arrow_position");
  push_pair(L, p.x, p.y);
  kit::write_bind(L, self, "position");
}

int update_position_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  update_position(L, 1);
  return 0;
}

// Upvalue: the tip.
int position_tick(lua_State* L) {
  update_position(L, lua_upvalueindex(1));
  return 0;
}

// Scheduled by tip_init through timers::next; it opens the gate that update_position checks first.
int mark_created(lua_State* L) {
  lua_pushboolean(L, 1);
  set_raw(L, lua_upvalueindex(1), "created");
  return 0;
}

// The frame after a showing. Upvalue: the tip.
int reveal(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // Undoes the opacity 0 that tip_show_setter wrote, which kept the tip unseen until this step.
  lua_pushinteger(L, 1);
  kit::write_bind(L, self, "opacity");
  // The layer is asked for again at each showing instead of being kept from the last one.
  lua_getfield(L, self, "get_z_index");
  lua_pushvalue(L, self);
  lua_call(L, 1, 1);
  kit::write_bind(L, self, "z_index");
  update_position(L, self);
  return 0;
}

// Applies a change of `show`. The loop timer is made on the first run, whichever value comes, and
// later runs only resume or pause it.
int tip_show_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  const bool show = lua_toboolean(L, 1) != 0;
  if (push_raw(L, self, "position_timer") == LUA_TNIL) {
    lua_pushvalue(L, self);
    lua::push<position_tick>(L, 1);
    framework::timers::push_loop(L, 20, lua_gettop(L));
    // push_loop leaves the handle above the callback. Dropping the callback leaves nil and the
    // handle; one copy goes into the field, auto_remove takes the other, and the nil is popped
    // after the block.
    lua_remove(L, -2);
    lua_pushvalue(L, -1);
    set_raw(L, self, "position_timer");
    auto_remove(L, self);
  }
  lua_pop(L, 1);
  // `applied` is nil on the first run, so even a first false passes and pauses the new loop. After
  // that, a repeated value returns here and does not make a visible tip transparent again.
  if (push_raw(L, self, "applied") != LUA_TNIL && (lua_toboolean(L, -1) != 0) == show) {
    lua_pop(L, 1);
    return 0;
  }
  lua_pop(L, 1);
  lua_pushboolean(L, show);
  set_raw(L, self, "applied");
  lua_pushboolean(L, show);
  kit::write_bind(L, self, "visible");
  if (show) {
    // The tip becomes visible but fully transparent, because its place is not worked out until
    // reveal runs.
    lua_pushinteger(L, 0);
    kit::write_bind(L, self, "opacity");
    lua_getfield(L, self, "safe_next");
    // Pushed twice on purpose: the first is the argument `self` of safe_next, the second becomes
    // the upvalue of reveal.
    lua_pushvalue(L, self);
    lua_pushvalue(L, self);
    lua::push<reveal>(L, 1);
    lua_call(L, 2, 0);
    call_timer(L, self, "position_timer", "resume");
  } else {
    call_timer(L, self, "position_timer", "pause");
  }
  return 0;
}

// place / align: a value that is not one keeps the previous one.
template <bool Place>
int choice_setter(lua_State* L) {
  // Slot 1 is the new value and slot 2 the previous one. Returning nothing accepts the new value,
  // and returning one value puts that in its place: "middle" after "left" gives "left", and with
  // no previous value it gives "top" or "center".
  lua_settop(L, 3);
  const std::string value = lua_type(L, 1) == LUA_TSTRING ? lua::to_text(L, 1) : "";
  const bool valid = Place ? tip::parse_place(value).has_value() : tip::parse_align(value).has_value();
  if (valid) return 0;
  if (!lua_isnil(L, 2)) {
    lua_pushvalue(L, 2);
  } else {
    lua_pushstring(L, Place ? "top" : "center");
  }
  return 1;
}

int target_setter(lua_State* L) {
  lua_settop(L, 1);
  // Kept raw on the tip, where update_position reads it at each tick.
  set_raw(L, kit::setter_self(), "target");
  return 0;
}

// Each write takes the value on top, so the theme table is back at -1 for the next read.
void tip_set_theme(lua_State* L, int self) {
  self = lua_absindex(L, self);
  theme::push_current(L);
  lua_getfield(L, -1, "font_size_secondary");
  kit::write_change(L, self, "font_size");
  lua_getfield(L, -1, "font_color_primary");
  kit::write_change(L, self, "font_color");
  lua_pop(L, 1);
}

int tip_set_theme_method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  tip_set_theme(L, 1);
  return 0;
}

int tip_theme_changed(lua_State* L) {
  tip_set_theme(L, lua_upvalueindex(1));
  return 0;
}

int tip_init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushcfunction(L, lua::fn<framework::timers::next>);
  lua_pushvalue(L, 1);
  lua::push<mark_created>(L, 1);
  lua_call(L, 1, 0);
  // Applies the theme as it is now; the subscription below covers later changes.
  tip_set_theme(L, 1);
  lua_pushvalue(L, 1);
  lua::push<tip_theme_changed>(L, 1);
  // Subscribers are held weakly, so the handle has to live as long as the tip. Passing it to
  // auto_remove ties the two together.
  theme::subscribe(L, lua_gettop(L));
  auto_remove(L, 1);
  return 0;
}

void static_node(lua_State* L, const char* type) {
  kit::node(L, type);
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
}

int tip_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 7);
  const int props = lua_gettop(L);
  lua_pushnil(L);
  // add_prop takes the default pushed just before it, so the two lines belong together, also in
  // the props that follow.
  kit::add_prop(L, 1, props, "tip", lua::fn<kit::bind_setter>);
  lua_pushboolean(L, 0);
  kit::add_prop(L, 1, props, "show", lua::fn<tip_show_setter>);
  lua_pushstring(L, "top");
  kit::add_prop(L, 1, props, "place", lua::fn<choice_setter<true>>);
  lua_pushstring(L, "center");
  kit::add_prop(L, 1, props, "align", lua::fn<choice_setter<false>>);
  lua_pushstring(L, "left");
  kit::add_prop(L, 1, props, "text_align", lua::fn<kit::bind_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "color", lua::fn<kit::bind_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "target", lua::fn<target_setter>, -1);
  lua_setfield(L, 1, "props");

  static_node(L, "panel");  // the root: placed, layered and faded by binds
  kit::bind_to(L, "layout.position", "position");
  kit::bind_to(L, "z_index", "z_index");
  kit::bind_to(L, "show", "visible");
  kit::bind_to(L, "opacity", "opacity");
  host::ScriptState::of(L).load_module(L, module_names::round_corner);
  kit::component_node(L, -1);  // the background
  // Drops the module's value from below the node just made from it.
  lua_remove(L, -2);
  lua_pushinteger(L, tip::kBorderRadius);
  lua_setfield(L, -2, "radius");
  lua_pushboolean(L, 1);
  lua_setfield(L, -2, "static");
  kit::set_in(L, "layout", "grow_width", 1);
  kit::set_in(L, "layout", "grow_height", 1);
  kit::bind_to(L, "color", "color");
  kit::add_child(L);
  static_node(L, "panel");  // the arrow
  lua_pushstring(L, "tip_arrow");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "width", tip::kArrowSize);
  kit::set_in(L, "layout", "height", tip::kArrowSize);
  // A turned square of side 8 reaches 8 * 1.414 / 2 = 5.656 from its centre to a corner, which is
  // the figure kArrowMargin starts from.
  lua_pushinteger(L, 45);
  lua_setfield(L, -2, "rotate");
  kit::bind_to(L, "color", "color");
  kit::bind_to(L, "layout.position", "arrow_position");
  kit::add_child(L);
  static_node(L, "label");  // the text
  lua_pushstring(L, "tip_label");
  lua_setfield(L, -2, "name");
  kit::set_in(L, "layout", "margin", 10);
  kit::bind_to(L, "text", "tip");
  kit::bind_to(L, "font.size", "font_size");
  kit::bind_to(L, "font.color", "font_color");
  kit::bind_to(L, "font.align", "text_align");
  kit::add_child(L);
  lua_setfield(L, 1, "template");
  return 0;
}

const luaL_Reg kTipOperations[] = {
    {"define", lua::fn<tip_define>},
    {"init", lua::fn<tip_init>},
    {"set_theme", lua::fn<tip_set_theme_method>},
    {"update_position", lua::fn<update_position_method>},
    {nullptr, nullptr},
};

int open_tip(lua_State* L) { return kit::open_on_basic(L, &kTip, "appui_tip", kTipOperations); }

// ---- the tooltip ------------------------------------------------------------------

// tip_bind[field] = the value on top (popped), when a tip exists.
void write_tip(lua_State* L, int self, const char* field) {
  // Pops the value in both cases, so callers need not know whether a tip exists.
  self = lua_absindex(L, self);
  if (push_raw(L, self, "tip_bind") != LUA_TTABLE) {
    lua_pop(L, 2);
    return;
  }
  lua_insert(L, -2);
  // A plain set, not a raw one, so that a metamethod on the bind table can pass the change on to
  // the tip.
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

void remove_tip_ui(lua_State* L, int self) {
  self = lua_absindex(L, self);
  if (push_raw(L, self, "tip_ui") == LUA_TTABLE) {
    lua_getfield(L, -1, "remove");
    lua_insert(L, -2);
    lua_call(L, 1, 0);
  } else {
    lua_pop(L, 1);
  }
  // Both fields are cleared together, also when there was no tip. From here on write_tip finds no
  // bind table and drops what it is given.
  lua_pushnil(L);
  set_raw(L, self, "tip_ui");
  lua_pushnil(L);
  set_raw(L, self, "tip_bind");
}

// Builds the tip from the tooltip's present props and hangs it under `tip_root`. A tip that exists
// is kept as it is, so show_tip removes the old one first when the root has changed.
void create_tip_ui(lua_State* L, int self) {
  self = lua_absindex(L, self);
  if (push_raw(L, self, "tip_ui") != LUA_TNIL) {
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  const int top = lua_gettop(L);
  open_tip(L);
  lua_createtable(L, 0, 8);
  // The tip is placed beside the tooltip's own control.
  push_raw(L, self, "ui");
  lua_setfield(L, -2, "target");
  struct Pass {
    const char* from;
    const char* to;
  } passes[] = {{"tip", "tip"}, {"tip_color", "color"}, {"place", "place"}, {"align", "align"},
                {"text_align", "text_align"}};
  // Copies the tooltip's props under the tip's names; only `tip_color` changes its name, to
  // `color`. An unset prop is nil, which stores nothing in the table, so the tip's own default
  // applies.
  for (const auto& pass : passes) {
    kit::push_prop(L, self, pass.from);
    if (pass.from == std::string_view("tip")) number_to_text(L);
    lua_setfield(L, -2, pass.to);
  }
  // Maps each prop to a bind field of the same name. These are the names that write_tip uses
  // later.
  lua_createtable(L, 0, 6);
  for (const char* name : {"tip", "show", "color", "place", "align", "text_align"}) {
    lua_pushstring(L, name);
    lua_setfield(L, -2, name);
  }
  lua_setfield(L, -2, "bind");
  lua_call(L, 1, 1);
  lua_pushcfunction(L, lua::fn<framework::ui::ui_create>);
  lua_insert(L, -2);
  lua_call(L, 1, 2);
  // ui_create returned the control and then its bind table, so the bind table is on top and is
  // stored first.
  set_raw(L, self, "tip_bind");
  lua_pushvalue(L, -1);
  set_raw(L, self, "tip_ui");
  // show_tip stores the root before it calls this. When the field holds no table, the tip is
  // created without being attached.
  push_raw(L, self, "tip_root");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "add_child");
    lua_insert(L, -2);
    // The stack is control, add_child, root, so -3 is the new control.
    lua_pushvalue(L, -3);
    lua_call(L, 2, 0);
  }
  lua_settop(L, top);
}

void show_tip(lua_State* L, int self) {
  self = lua_absindex(L, self);
  // Comes before the root is looked up, so an empty text never creates a tip.
  if (text_prop(L, self, "tip").empty()) return;
  basic::push_root_ui(L, self);
  push_raw(L, self, "tip_root");
  // On the first showing `tip_root` is nil and differs from the root, so the tip is built. Later
  // it is rebuilt only after the tooltip has moved to another root.
  const bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 1);
  if (!same) {
    // Takes the root left on the stack, and has to come before create_tip_ui, which reads this
    // field.
    set_raw(L, self, "tip_root");
    remove_tip_ui(L, self);
    create_tip_ui(L, self);
  } else {
    lua_pop(L, 1);
  }
  // Written last, once the bind table exists to receive it.
  lua_pushboolean(L, 1);
  write_tip(L, self, "show");
}

// The tip is kept for the next showing, and without one this does nothing.
void hide_tip(lua_State* L, int self) {
  lua_pushboolean(L, 0);
  write_tip(L, self, "show");
}

bool automatic(lua_State* L, int self) {
  kit::push_prop(L, self, "auto");
  const bool on = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return on;
}

// Cancels a pending showing. Both pointer handlers call this on each run, so the field may well be
// nil.
void drop_delay(lua_State* L, int self) {
  push_raw(L, self, "delay_timer");
  framework::timers::remove(L, -1);
  lua_pop(L, 1);
  lua_pushnil(L);
  set_raw(L, self, "delay_timer");
}

// Upvalue: the tooltip.
int delayed_show(lua_State* L) {
  // The wait is over, so its handle is forgotten before showing, and a later drop_delay has
  // nothing to remove.
  lua_pushnil(L);
  set_raw(L, lua_upvalueindex(1), "delay_timer");
  show_tip(L, lua_upvalueindex(1));
  return 0;
}

int pointer_enter(lua_State* L) {
  const int self = lua_upvalueindex(1);
  // Ends an earlier wait first, so that at most one showing is pending per tooltip.
  drop_delay(L, self);
  if (!automatic(L, self)) return 0;
  kit::push_prop(L, self, "delay");
  // A `delay` that is not a number reads as 0.
  const double delay = lua_tonumber(L, -1);
  lua_pop(L, 1);
  lua_pushvalue(L, self);
  lua::push<delayed_show>(L, 1);
  framework::timers::push_wait(L, delay, lua_gettop(L));
  set_raw(L, self, "delay_timer");
  lua_pop(L, 1);
  return 0;
}

// Leaving early cancels the showing: with a delay of 300, a pointer gone after 100 removes the
// wait, and delayed_show does not run.
int pointer_leave(lua_State* L) {
  const int self = lua_upvalueindex(1);
  drop_delay(L, self);
  if (automatic(L, self)) hide_tip(L, self);
  return 0;
}

int tooltip_tip_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 4);
  // Slot 4 is the function that stores a value in the prop.
  lua_pushvalue(L, 4);  // store first, so the showing below sees the text
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
  // Sets `tip_show` to its own value to run its setter again. With `auto` off and `tip_show` true,
  // a tooltip that had no text until now appears at once.
  kit::push_prop(L, self, "tip_show");
  kit::set_prop(L, self, "tip_show");
  lua_pushvalue(L, 1);
  number_to_text(L);
  // Reaches a tip that was already there; one built by the lines above has read the new text
  // itself.
  write_tip(L, self, "tip");
  return 0;
}

// place, align, text_align: passed to a tip that exists. Upvalue 2: the name.
int pass_setter(lua_State* L) {
  lua_settop(L, 1);
  // The second upvalue is the prop's name, which is also the tip's bind field, so one setter
  // serves three props.
  write_tip(L, kit::setter_self(), lua_tostring(L, kit::setter_name()));
  return 0;
}

// Separate from pass_setter because the field is called `color` on the tip.
int tip_color_setter(lua_State* L) {
  lua_settop(L, 1);
  write_tip(L, kit::setter_self(), "color");
  return 0;
}

int delay_setter(lua_State* L) {
  lua_settop(L, 1);
  // A negative delay is replaced by 0. lua_isnumber also accepts numeric text, so "-5" becomes 0
  // as well.
  if (lua_isnumber(L, 1) && lua_tonumber(L, 1) < 0) {
    lua_pushinteger(L, 0);
    return 1;
  }
  return 0;
}

int tip_show_prop_setter(lua_State* L) {
  const int self = kit::setter_self();
  lua_settop(L, 1);
  // While `auto` is on the pointer alone decides, and this prop has no effect.
  if (automatic(L, self)) return 0;
  if (lua_toboolean(L, 1)) {
    show_tip(L, self);
  } else {
    hide_tip(L, self);
  }
  return 0;
}

int tooltip_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_createtable(L, 0, 9);
  const int props = lua_gettop(L);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "tip", lua::fn<tooltip_tip_setter>);
  for (const char* name : {"place", "align", "text_align"}) {
    // nil means not given: create_tip_ui then passes nothing, and the tip falls back to "top",
    // "center" and "left".
    lua_pushnil(L);
    kit::add_prop(L, 1, props, name, lua::fn<pass_setter>);
  }
  // Has to push exactly one value, the default that add_prop takes below.
  for (const auto& entry : theme::kDefaults) {
    if (entry.key == "background_color") lua_pushstring(L, entry.text);
  }
  kit::add_prop(L, 1, props, "tip_color", lua::fn<tip_color_setter>);
  lua_pushinteger(L, 300);
  kit::add_prop(L, 1, props, "delay", lua::fn<delay_setter>);
  lua_pushboolean(L, 1);
  kit::add_prop(L, 1, props, "auto", nullptr);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "tip_show", lua::fn<tip_show_prop_setter>);
  lua_pushnil(L);
  kit::add_prop(L, 1, props, "show", lua::fn<kit::bind_setter>);
  lua_setfield(L, 1, "props");

  kit::node(L, "panel");
  kit::bind_to(L, "show", "show");
  kit::bind_to(L, "event.on_mouse_enter", "enter");
  kit::bind_to(L, "event.on_mouse_leave", "leave");
  kit::place_children(L, 1, false);
  lua_setfield(L, 1, "template");
  return 0;
}

// Fills the two binds that the template connects to the mouse events. Each closure carries the
// tooltip as its upvalue.
int tooltip_init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushvalue(L, 1);
  lua::push<pointer_enter>(L, 1);
  kit::write_bind(L, 1, "enter");
  lua_pushvalue(L, 1);
  lua::push<pointer_leave>(L, 1);
  kit::write_bind(L, 1, "leave");
  return 0;
}

template <void (*Op)(lua_State*, int)>
int method(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Drops further arguments, so the operation starts with the tooltip alone on the stack.
  lua_settop(L, 1);
  Op(L, 1);
  return 0;
}

void end_tooltip(lua_State* L, int self) {
  // The wait goes first, so that it cannot bring up a tip after the removal.
  drop_delay(L, self);
  remove_tip_ui(L, self);
}

const luaL_Reg kTooltipOperations[] = {
    {"define", lua::fn<tooltip_define>},
    {"init", lua::fn<tooltip_init>},
    {"show_tip", lua::fn<method<show_tip>>},
    {"hide_tip", lua::fn<method<hide_tip>>},
    {"create_tip_ui", lua::fn<method<create_tip_ui>>},
    {"remove_tip_ui", lua::fn<method<remove_tip_ui>>},
    {"on_remove", lua::fn<method<end_tooltip>>},
    {nullptr, nullptr},
};

}  // namespace

int open_tooltip(lua_State* L) { return kit::open_on_basic(L, &kTooltip, "appui_tooltip", kTooltipOperations); }

}  // namespace controls
