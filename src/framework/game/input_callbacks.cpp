// The host's input callbacks: keys (through the keyboard's counts and
// focus), mouse buttons, movement and the wheel, each raised on the facade
// and, in a game state, forwarded to the map server.
#include <vector>

#include "framework/game/facade.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::game {

namespace {

// Takes the steps in the order the keyboard produced them, physical key before pseudo key, and for
// each one raises the event before forwarding it.
void report_keys(lua_State* L, const std::vector<game::KeyStep>& steps) {
  for (const auto& step : steps) {
    lua::push(L, step.key);
    const int key = lua_gettop(L);
    // notify pops the values it is given, so it gets a copy and the original stays at key for
    // forward_input.
    lua_pushvalue(L, key);
    notify(L, step.down ? "按键-按下" : "按键-松开", 1);
    forward_input(L, step.down ? "__client_key_down" : "__client_key_up", "key", key);
    lua_pop(L, 1);
  }
}

int on_key_down(lua_State* L) {
  // press has updated the counts for all steps before the first event, so a handler for LeftCtrl
  // already finds Ctrl down.
  report_keys(L, facade(L).keyboard.press(lua::to_text(L, 1)));
  return 0;
}

int on_key_up(lua_State* L) {
  report_keys(L, facade(L).keyboard.release(lua::to_text(L, 1)));
  return 0;
}

template <const char* Event, const char* Message, const char* Field>
int forwarded_input(lua_State* L) {
  lua_settop(L, 1);
  // notify_args works on copies, so argument 1 is still in place for the message.
  notify_args(L, Event, 1, 1);
  forward_input(L, Message, Field, 1);
  return 0;
}

constexpr char kMouseDown[] = "鼠标-按下";
constexpr char kMouseUp[] = "鼠标-松开";
constexpr char kWheel[] = "滚轮-移动";
constexpr char kClientMouseDown[] = "__client_mouse_down";
constexpr char kClientMouseUp[] = "__client_mouse_up";
constexpr char kClientWheel[] = "__client_wheel_move";
constexpr char kKeyField[] = "key";
constexpr char kWheelField[] = "delta_wheel";
constexpr char kMouseMove[] = "鼠标-移动";

}  // namespace

int on_focus_gained(lua_State* L) {
  // An event without a box counts as no focus.
  facade(L).keyboard.set_focus(!lua_isnoneornil(L, 2));
  return 0;
}

int on_focus_lost(lua_State* L) {
  facade(L).keyboard.set_focus(false);
  return 0;
}

// Movement is raised without arguments and is not forwarded, unlike the buttons and the wheel.
const luaL_Reg kInputCallbacks[] = {
    {"on_key_down", lua::fn<on_key_down>},
    {"on_key_up", lua::fn<on_key_up>},
    {"on_mouse_down", lua::fn<forwarded_input<kMouseDown, kClientMouseDown, kKeyField>>},
    {"on_mouse_up", lua::fn<forwarded_input<kMouseUp, kClientMouseUp, kKeyField>>},
    {"on_mouse_move", lua::fn<raise_args<kMouseMove, 0>>},
    {"on_wheel_move", lua::fn<forwarded_input<kWheel, kClientWheel, kWheelField>>},
    {nullptr, nullptr},
};

}  // namespace framework::game
