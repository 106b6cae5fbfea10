// The host's raw control, input and screen operations as the raw scenes
// use them, all by control id: controls added from JSON descriptions, their
// text, layout, transition and font records and their show state, control
// events subscribed and unsubscribed, the mouse position, the resolution,
// its list and its setter, and the canvas drawing functions.
#include <algorithm>
#include <string>
#include <vector>

#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "scenes/host/control_description.hpp"
#include "scenes/host/host_binding.hpp"
#include "updater/support/state_link.hpp"

namespace scenes {

namespace {

host::ControlHost& controls(lua_State* L) { return host::ScriptState::of(L).controls(); }
host::Screen& screen(lua_State* L) { return host::ScriptState::of(L).services().screen; }

std::string check_text(lua_State* L, int index) { return std::string(lua::check_view(L, index)); }

// add_control(parent id, description JSON): the empty parent is the root.
int add_control(lua_State* L) {
  const std::string parent = check_text(L, 1);
  controls(L).create(control_records(lua::check_view(L, 2), parent));
  return 0;
}

int set_text(lua_State* L) {
  controls(L).set(lua::check_view(L, 1), "text", check_text(L, 2));
  return 0;
}

// set_layout, set_transition, set_font (id, record JSON): merged into the
// control's record of that name entry by entry.
template <const char* Property>
int set_record(lua_State* L) {
  controls(L).set(lua::check_view(L, 1), Property, control_value(lua::check_view(L, 2)));
  return 0;
}
constexpr char kLayout[] = "layout";
constexpr char kTransition[] = "transition";
constexpr char kFont[] = "font";

int show(lua_State* L) {
  controls(L).show(lua::check_view(L, 1), lua_toboolean(L, 2) != 0);
  return 0;
}

// subscribe / unsubscribe (id, event name): the host reports the event of
// that control to `ui_events`.
template <bool On>
int subscription(lua_State* L) {
  controls(L).call(On ? "subscribe" : "unsubscribe", lua::check_view(L, 1), {check_text(L, 2)});
  return 0;
}

int mouse_position(lua_State* L) {
  const host::Pointer at = screen(L).mouse();
  lua_pushinteger(L, at.x);
  lua_pushinteger(L, at.y);
  return 2;
}

int resolution(lua_State* L) {
  const host::Resolution size = screen(L).resolution();
  lua_pushinteger(L, size.width);
  lua_pushinteger(L, size.height);
  return 2;
}

// resolutions() -> list of {width, height}, in the host's order (none
// where the host offers no list).
int resolutions(lua_State* L) {
  auto& app = host::ScriptState::of(L).services().app;
  const auto sizes = app.offers(host::AppBridge::Call::screen_resolutions) ? app.screen_resolutions()
                                                                           : std::vector<host::Resolution>{};
  lua_createtable(L, static_cast<int>(std::min<std::size_t>(sizes.size(), 1 << 16)), 0);
  lua_Integer i = 0;
  for (const auto& size : sizes) {
    lua_createtable(L, 2, 0);
    lua_pushinteger(L, size.width);
    lua_rawseti(L, -2, 1);
    lua_pushinteger(L, size.height);
    lua_rawseti(L, -2, 2);
    lua_rawseti(L, -2, ++i);
  }
  return 1;
}

// set_resolution(width, height): the host takes the new window size and
// reports it through "on_screen_resolution_changed" on the frame loop.
int set_resolution(lua_State* L) {
  const int width = static_cast<int>(lua::check_whole(L, luaL_checknumber(L, 1), 1, 1 << 16, "the width"));
  const int height = static_cast<int>(lua::check_whole(L, luaL_checknumber(L, 2), 1, 1 << 16, "the height"));
  screen(L).set_resolution(width, height);
  auto& state = host::ScriptState::of(L);
  state.services().pump.post([link = updater::StateLink(L), &state, width, height] {
    if (link.get() == nullptr) return;
    state.callback("game_events", "on_screen_resolution_changed", width, height);
  });
  return 0;
}

// canvas(id, operation, arguments...): one of the canvas's drawing
// functions; a polygon's points are one JSON text.
int canvas(lua_State* L) {
  const std::string id = check_text(L, 1);
  const std::string_view operation = lua::check_view(L, 2);
  if (std::find(host::kCanvasOperations.begin(), host::kCanvasOperations.end(), operation) ==
      host::kCanvasOperations.end()) {
    luaL_argerror(L, 2, "not a canvas operation");
  }
  std::vector<host::ControlValue> args;
  for (int i = 3; i <= lua_gettop(L); ++i) {
    switch (lua_type(L, i)) {
      case LUA_TNUMBER:
        args.emplace_back(lua_tonumber(L, i));
        break;
      case LUA_TSTRING:
        args.emplace_back(lua::to_text(L, i));
        break;
      case LUA_TBOOLEAN:
        args.emplace_back(lua_toboolean(L, i) != 0);
        break;
      default:
        luaL_argerror(L, i, "a number, a text or a boolean expected");
    }
  }
  controls(L).call(operation, id, std::move(args));
  return 0;
}

}  // namespace

const luaL_Reg kControlFunctions[] = {
    {"add_control", lua::fn<add_control>},
    {"set_text", lua::fn<set_text>},
    {"set_layout", lua::fn<set_record<kLayout>>},
    {"set_transition", lua::fn<set_record<kTransition>>},
    {"set_font", lua::fn<set_record<kFont>>},
    {"show", lua::fn<show>},
    {"subscribe", lua::fn<subscription<true>>},
    {"unsubscribe", lua::fn<subscription<false>>},
    {"mouse_position", lua::fn<mouse_position>},
    {"resolution", lua::fn<resolution>},
    {"resolutions", lua::fn<resolutions>},
    {"set_resolution", lua::fn<set_resolution>},
    {"canvas", lua::fn<canvas>},
    {nullptr, nullptr},
};

}  // namespace scenes
