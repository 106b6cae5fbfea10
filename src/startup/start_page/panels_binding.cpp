// The reconnect dialog "ReconnectPanel" (one tree for the state's life,
// made at the first call that shows it) and the start page's progress
// binding, whose every write goes through the page model.
#include <cmath>
#include <string>

#include "framework/module_names.hpp"
#include "framework/support/templates.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/start_page/page_parts.hpp"

namespace startup::start_page {

namespace {

namespace tp = framework::templates;

// Drives two parts of the start page from Lua: a two-button reconnect dialog and a table of
// download counters behind the page's progress bar. The dialog is made once per script state and
// anchored; later calls rewrite its fields, so a field that a call skips keeps its last value. The
// progress table holds its counters as its own fields, turns them into texts and a number, and
// hands those to set_bind, which stores them in the page model and in the live page if there is
// one. set_bind raises an error while no model exists, so the start page must be loaded first.
constexpr const char* kPanelName = "ReconnectPanel";

struct ReconnectPanel {
  // Holds the references behind the two ids below. An id of 0 means nothing is held, and a zero
  // bind is the sign that the dialog has still to be made.
  lua::Anchors anchors;
  int root = 0;
  int bind = 0;
};

ReconnectPanel& panel_of(lua_State* L) { return host::ScriptState::of(L).data<ReconnectPanel>(); }

// Makes the dialog; false (and nothing kept) when the creation gives no
// bind interface.
bool make_panel(lua_State* L) {
  auto& p = panel_of(L);
  host::ScriptState::of(L).load_module(L, framework::module_names::ui);
  const int ui = lua_gettop(L);
  push_panel_template(L);
  tp::create(L, ui, kPanelName, 0);
  // Creation leaves the root control below the bind interface. Without a bind table the root is
  // removed through its own method, if it has one: after the getfield the stack ends root, bind,
  // remove, so -3 is the root, passed as self. The ids stay 0, so the next call tries again.
  if (!lua_istable(L, -1)) {
    if (lua_istable(L, -2) && lua_getfield(L, -2, "remove") == LUA_TFUNCTION) {
      lua_pushvalue(L, -3);
      lua_call(L, 1, 0);
    } else {
      lua_pop(L, 1);
    }
    lua_settop(L, ui - 1);
    return false;
  }
  p.anchors.set(L, p.root, -2);
  p.anchors.set(L, p.bind, -1);
  lua_settop(L, ui - 1);
  return true;
}

// Pops the value on top of the stack into the field, so the value is pushed first and bind has to
// be an absolute index.
void write_panel(lua_State* L, int bind, const char* key) {
  lua_setfield(L, bind, key);
}

// A button's click: upvalue 1 the caller's callback (or nil), 2 the bind
// interface; calls the callback, then hides the dialog.
int button_clicked(lua_State* L) {
  // The callback runs while the dialog still shows, and its results are dropped. With nil here the
  // button just hides the dialog.
  if (lua_isfunction(L, lua_upvalueindex(1))) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_call(L, 0, 0);
  }
  lua_pushboolean(L, 0);
  lua_setfield(L, lua_upvalueindex(2), "show");
  return 0;
}

// ---- the progress binding --------------------------------------------------------

struct Counter {
  const char* param;
  const char* field;
};
// Pairs each key that set_status accepts with the field that stores it. display reads the same
// fields by name, so a renamed field must change there too.
constexpr Counter kCounters[] = {{"now_downloaded", "_now_downloaded"},
                                 {"total_size", "_total_size"},
                                 {"now_speed", "_now_speed"},
                                 {"installed_count", "_installed_count"},
                                 {"to_install_count", "_to_install_count"}};

// Reads a counter as a finite number: a missing or non-numeric field gives 0 through lua_tonumber,
// and infinity or NaN is turned into 0 before the texts are computed.
double counter(lua_State* L, int self, const char* field) {
  lua_getfield(L, self, field);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return std::isfinite(value) ? value : 0;
}

// Takes the value from the top of the stack; set_bind copies it without consuming it, hence the
// pop.
void set_page(lua_State* L, const char* key) {
  set_bind(L, key, -1);
  lua_pop(L, 1);
}

void display(lua_State* L, int self) {
  // The initializers are positional, so their order has to match the members of Counters.
  const updater::progress::Counters counters{counter(L, self, "_now_downloaded"), counter(L, self, "_total_size"),
                                             counter(L, self, "_now_speed"), counter(L, self, "_installed_count"),
                                             counter(L, self, "_to_install_count")};
  const auto texts = page::progress_texts(counters);
  lua::push(L, texts.left);
  set_page(L, "progress_left_text");
  lua::push(L, texts.right);
  set_page(L, "progress_right_text");
  lua_pushnumber(L, texts.progress);
  set_page(L, "progress_progress");
}

// show (self, show, reason, ...)
int pb_show(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const bool show = lua_toboolean(L, 2);
  // Showing starts the bar from 0 before it becomes visible, so the previous run's progress does
  // not appear. Hiding leaves the progress value alone.
  if (show) {
    lua_pushinteger(L, 0);
    set_page(L, "progress_progress");
  }
  lua_pushboolean(L, show);
  set_page(L, "progress_show");
  return 0;
}

// reset (self)
int pb_reset(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Changes the table's fields alone; the page keeps its old texts until display or set_status
  // runs.
  for (const Counter& c : kCounters) {
    lua_pushinteger(L, 0);
    lua_setfield(L, 1, c.field);
  }
  return 0;
}

// set_status (self, params)
int pb_set_status(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  for (const Counter& c : kCounters) {
    // A key that is absent keeps its stored counter: {now_speed = 5} changes _now_speed and leaves
    // the other four. The skipped nil must be popped here, while lua_setfield pops a value that is
    // stored.
    if (lua_getfield(L, 2, c.param) == LUA_TNIL) {
      lua_pop(L, 1);
      continue;
    }
    lua_setfield(L, 1, c.field);
  }
  display(L, 1);
  return 0;
}

// display (self)
int pb_display(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  display(L, 1);
  return 0;
}

const luaL_Reg kProgressBind[] = {{"show", lua::fn<pb_show>},
                                  {"reset", lua::fn<pb_reset>},
                                  {"set_status", lua::fn<pb_set_status>},
                                  {"display", lua::fn<pb_display>},
                                  {nullptr, nullptr}};

}  // namespace

// (true_call, false_call, text, true_text, false_text, mask, clear)
int CreateAndGetReconnectPanel(lua_State* L) {
  // Pads missing arguments with nil, so the fixed indices below hold for any argument count.
  lua_settop(L, 7);
  auto& p = panel_of(L);
  // Clearing hides an existing dialog and never creates one; it returns nothing in either case.
  if (lua_toboolean(L, 7)) {
    if (p.bind != 0) {
      p.anchors.push(L, p.bind);
      lua_pushboolean(L, 0);
      lua_setfield(L, -2, "show");
    }
    return 0;
  }
  if (p.bind == 0 && !make_panel(L)) return 0;
  p.anchors.push(L, p.bind);
  const int bind = lua_gettop(L);
  lua_createtable(L, 2, 0);
  lua_pushinteger(L, 0);
  lua_rawseti(L, -2, 1);
  lua_pushnumber(L, 0.4);
  lua_rawseti(L, -2, 2);
  write_panel(L, bind, "translate");
  lua_pushboolean(L, 1);
  write_panel(L, bind, "show");
  lua_pushinteger(L, 1);
  write_panel(L, bind, "alpha");
  // With a mask, static is false and the colour is a 0.7 black; without one, static is true and
  // the colour is fully transparent.
  const bool mask = lua_toboolean(L, 6);
  lua_pushboolean(L, !mask);
  write_panel(L, bind, "static");
  lua_pushstring(L, mask ? "rgba(0,0,0,0.7)" : "rgba(0,0,0,0)");
  write_panel(L, bind, "color");
  const char* texts[] = {"text", "true_text", "false_text"};
  for (int i = 0; i < 3; ++i) {
    // Arguments 3 to 5 match texts[0] to texts[2]. A nil leaves the text of the earlier call in
    // place, as the dialog is reused.
    if (lua_isnil(L, 3 + i)) continue;
    lua_pushvalue(L, 3 + i);
    write_panel(L, bind, texts[i]);
  }
  // Both handlers are replaced on every showing, even by a nil callback, so a callback from an
  // earlier call cannot fire again.
  for (int i = 0; i < 2; ++i) {
    lua_pushvalue(L, 1 + i);
    lua_pushvalue(L, bind);
    lua_pushcclosure(L, lua::fn<button_clicked>, 2);
    write_panel(L, bind, i == 0 ? "true_on_click" : "false_on_click");
  }
  p.anchors.push(L, p.root);
  lua_pushvalue(L, bind);
  return 2;
}

void push_progress_bind(lua_State* L) {
  // Room for nine fields: four functions and five counters. Each call gives a new table with
  // counters of its own.
  lua_createtable(L, 0, 9);
  luaL_setfuncs(L, kProgressBind, 0);
  for (const Counter& c : kCounters) {
    lua_pushinteger(L, 0);
    lua_setfield(L, -2, c.field);
  }
}

}  // namespace startup::start_page
