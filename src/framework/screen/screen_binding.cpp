// Every operation is called as a method: argument 1 is the record, unused.
#include "framework/screen/screen_binding.hpp"

#include <optional>
#include <string>

#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/position/position_binding.hpp"
#include "framework/screen/screen.hpp"
#include "framework/support/logging.hpp"
#include "framework/ui_access.hpp"
#include "framework/wx/wx_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

constexpr const char* kResolutionChanged = "画面-分辨率变化";

struct ScreenData {
  screen::LoadSize load;
  bool safe_area = false;
  bool listening = false;  // follow_resolution is registered (once a state)
};

host::ScriptState& state_of(lua_State* L) { return host::ScriptState::of(L); }
host::Screen& host_screen(lua_State* L) { return state_of(L).services().screen; }

// Logs the values from `first` to the top at info level, as the host's
// logger writes several values.
void log_values(lua_State* L, int first) {
  log_line(L, host::Level::info, lua::joined_text(L, first, lua_gettop(L)));
}

int get_orientation(lua_State* L) {
  lua::push(L, host_screen(L).orientation());
  return 1;
}

int get_resolution(lua_State* L) {
  const auto size = host_screen(L).resolution();
  lua_pushinteger(L, size.width);
  lua_pushinteger(L, size.height);
  return 2;
}

int set_resolution(lua_State* L) {
  const double width = luaL_checknumber(L, 2);
  const double height = luaL_checknumber(L, 3);
  const auto request = screen::resolution_request(platform_is(L, "is_mobile"), width, height);
  lua_settop(L, 0);
  lua::push(L, request.logic_view ? "set_logic_view ===> " : "set_resolution ===> ");
  lua_pushinteger(L, request.width);
  lua_pushinteger(L, request.height);
  log_values(L, 1);
  if (request.logic_view) {
    host_screen(L).set_logic_view(request.width, request.height);
  } else {
    host_screen(L).set_resolution(request.width, request.height);
  }
  return 0;
}

int get_bangs_height(lua_State* L) {
  lua::push_number(L, host_screen(L).bangs_height());
  return 1;
}

int input_mouse(lua_State* L) {
  const auto pointer = lua_isnoneornil(L, 2)
                           ? host_screen(L).mouse()
                           : host_screen(L).touch(static_cast<int>(luaL_checkinteger(L, 2)));
  push_position(L, pointer.x, pointer.y);
  return 1;
}

int set_cursor_visible(lua_State* L) {
  host_screen(L).set_cursor_visible(lua_toboolean(L, 2) != 0);
  return 0;
}

double number_field(lua_State* L, int record, const char* name) {
  lua_getfield(L, record, name);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

std::optional<double> optional_number_field(lua_State* L, int record, const char* name) {
  lua_getfield(L, record, name);
  std::optional<double> value;
  if (lua_isnumber(L, -1)) value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

// The mini-game host's safe area, when its system info has one.
std::optional<screen::MiniGameArea> mini_game_area(lua_State* L) {
  const int top = lua_gettop(L);
  std::optional<screen::MiniGameArea> area;
  if (call_mini_game_api(L, "get_system_info", 0) > 0 && lua_istable(L, top + 1) &&
      lua_getfield(L, top + 1, "safeArea") == LUA_TTABLE) {
    const int info = top + 1;
    const int rect = lua_gettop(L);
    area = screen::MiniGameArea{number_field(L, info, "pixelRatio"),
                                number_field(L, rect, "left"),
                                number_field(L, rect, "top"),
                                number_field(L, rect, "right"),
                                number_field(L, rect, "bottom"),
                                optional_number_field(L, info, "windowWidth"),
                                optional_number_field(L, info, "windowHeight")};
  }
  lua_settop(L, top);
  return area;
}

host::Insets safe_insets(lua_State* L) {
  if (platform_is(L, "is_wx") || platform_is(L, "is_qq")) {
    const auto area = mini_game_area(L);
    return area ? screen::mini_game_insets(*area) : host::Insets{};
  }
  if (platform_is(L, "is_mobile")) {
    auto& screen = host_screen(L);
    return screen::phone_insets(state_of(L).data<ScreenData>().load, screen.orientation(),
                                screen.resolution().height, screen.safe_area_insets());
  }
  return {};
}

// Pushes the safe insets record and logs it.
void push_safe_insets(lua_State* L) {
  const host::Insets insets = safe_insets(L);
  const double values[] = {insets.left, insets.top, insets.right, insets.bottom};
  const char* names[] = {"left", "top", "right", "bottom"};
  const int top = lua_gettop(L);
  lua::push(L, "safe insets: ");
  for (double value : values) lua::push_number(L, value);
  log_values(L, top + 1);
  lua_createtable(L, 0, 4);
  for (int i = 0; i < 4; ++i) {
    lua_pushvalue(L, top + 2 + i);
    lua_setfield(L, -2, names[i]);
  }
  lua_replace(L, top + 1);
  lua_settop(L, top + 1);
}

int get_safe_insets(lua_State* L) {
  push_safe_insets(L);
  return 1;
}

// Keeps the flag and writes the root's layout margin through the control
// tree's property proxy: the safe insets, or 0.
void apply_safe_area(lua_State* L, bool enable) {
  state_of(L).data<ScreenData>().safe_area = enable;
  const auto set_property = state_of(L).data<UiAccess>().set_property;
  if (!set_property) lua::raise(L, "`base.ui` is not loaded");
  lua_createtable(L, 0, 1);
  if (enable) push_safe_insets(L);
  else lua_pushinteger(L, 0);
  lua_setfield(L, -2, "margin");
  set_property(L, "main", "layout", lua_gettop(L));
  lua_pop(L, 1);
}

int enable_safe_area(lua_State* L) {
  apply_safe_area(L, lua_toboolean(L, 2) != 0);
  return 0;
}

// The module's handler of "画面-分辨率变化": (trigger, width, height).
int follow_resolution(lua_State* L) {
  apply_safe_area(L, state_of(L).data<ScreenData>().safe_area);
  return 0;
}

// Notifies "画面-分辨率变化" on the game facade with the two values on top.
int notify_resolution(lua_State* L) {
  lua_pushcfunction(L, lua::fn<events::event_notify>);
  push_game_facade(L);
  lua::push(L, kResolutionChanged);
  lua_rotate(L, -5, 3);  // notify, game, name, width, height
  return lua::call<lua::no_results>(L, 4, 0, 0);
}

// (width, height) from the host.
int on_screen_resolution_changed(lua_State* L) {
  lua_settop(L, 2);
  lua::push(L, kResolutionChanged);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua::push(L, host_screen(L).orientation());
  log_values(L, 3);
  lua_settop(L, 2);
  return notify_resolution(L);
}

// (orientation) from the host.
int on_orientation_changed(lua_State* L) {
  lua_settop(L, 1);
  auto& screen = host_screen(L);
  lua::push(L, "画面-朝向变化");
  lua_pushvalue(L, 1);
  lua::push(L, screen.orientation());
  log_values(L, 2);
  lua_settop(L, 0);
  const auto size = screen.resolution();
  lua_pushinteger(L, size.width);
  lua_pushinteger(L, size.height);
  return notify_resolution(L);
}

const luaL_Reg kScreen[] = {
    {"get_orientation", lua::fn<get_orientation>},
    {"get_resolution", lua::fn<get_resolution>},
    {"set_resolution", lua::fn<set_resolution>},
    {"get_bangs_height", lua::fn<get_bangs_height>},
    {"input_mouse", lua::fn<input_mouse>},
    {"set_cursor_visible", lua::fn<set_cursor_visible>},
    {"get_safe_insets", lua::fn<get_safe_insets>},
    {"enable_safe_area", lua::fn<enable_safe_area>},
    {nullptr, nullptr},
};

}  // namespace

int open_screen(lua_State* L) {
  auto& data = state_of(L).data<ScreenData>();
  data.load = screen::load_size(host_screen(L).resolution());
  data.safe_area = false;
  push_base(L);
  const int base = lua_gettop(L);
  lua_newtable(L);
  lua::set_functions(L, kScreen);
  lua_pushvalue(L, -1);
  lua_setfield(L, base, "screen");
  const int record = lua_gettop(L);

  push_game_events(L);
  lua::push<on_screen_resolution_changed>(L);
  lua_setfield(L, -2, "on_screen_resolution_changed");
  lua::push<on_orientation_changed>(L);
  lua_setfield(L, -2, "on_orientation_changed");
  lua_pop(L, 1);

  // The module runs again on every reload; the facade keeps its handler.
  if (!data.listening) {
    lua_pushcfunction(L, lua::fn<events::event_register>);
    lua_getfield(L, base, "game");
    lua::push(L, kResolutionChanged);
    lua::push<follow_resolution>(L);
    lua_call(L, 3, 0);
    data.listening = true;
  }
  lua_settop(L, record);
  return 1;
}

}  // namespace framework
