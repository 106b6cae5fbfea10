/*
 * Fills the framework's `control` table with one Lua function per row of the joystick preset list.
 * The functions share one C++ body and differ only in an upvalue that holds the row's position. A
 * call writes the row's presets onto the caller's own tables, constructs the layers, appends them
 * to the body's list and constructs the body last, so the body is built with its layers in place.
 */
#include "gui/control/control_binding.hpp"

#include <string>

#include "framework/base_table.hpp"
#include "gui/control/joystick_presets.hpp"
#include "gui/ui/control_records.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

using gui::joystick::Builder;
using gui::joystick::Preset;

// `record` must be a positive stack index: the value is pushed before the field is set, which
// would shift a negative one. A preset replaces whatever the caller had under that key.
void write_presets(lua_State* L, int record, std::span<const Preset> presets) {
  for (const auto& preset : presets) {
    std::visit(
        [L](auto value) {
          using T = decltype(value);
          if constexpr (std::is_same_v<T, bool>) {
            lua_pushboolean(L, value);
          } else if constexpr (std::is_same_v<T, int>) {
            lua_pushinteger(L, value);
          } else {
            lua_pushnumber(L, value);
          }
        },
        preset.value);
    lua_setfield(L, record, std::string(preset.key).c_str());
  }
}

// builder(body, background, [skill icon,] slider) -> body. Upvalue: the
// builder's position.
int build_joystick(lua_State* L) {
  const Builder& builder =
      gui::joystick::builders()[static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(1)))];
  // With a skill icon there are 3 layers, so arguments 1 to 4 must be tables and the slider is at
  // 4; without one, 3 tables and the slider at 3.
  const int layers = builder.skill_icon ? 3 : 2;
  for (int i = 1; i <= layers + 1; ++i) luaL_checktype(L, i, LUA_TTABLE);
  lua_settop(L, layers + 1);
  constexpr int body = 1, background = 2;
  const int skill = builder.skill_icon ? 3 : 0;
  const int knob = layers + 1;
  write_presets(L, body, builder.body);
  write_presets(L, background, builder.background);
  if (skill != 0) write_presets(L, skill, builder.skill);
  write_presets(L, knob, builder.knob);
  for (int layer = background; layer <= knob; ++layer) {
    ui::construct(L, layer, "virtual_joystick_slider");
    lua_pushvalue(L, layer);
    lua_seti(L, body, static_cast<lua_Integer>(luaL_len(L, body)) + 1);
  }
  ui::construct(L, body, "virtual_joystick");
  lua_settop(L, body);
  return 1;
}

}  // namespace

int open_control(lua_State* L) {
  push_base(L);
  if (lua_getfield(L, -1, "control") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "control");
  }
  const auto builders = gui::joystick::builders();
  for (size_t i = 0; i < builders.size(); ++i) {
    lua_pushinteger(L, static_cast<lua_Integer>(i));
    lua::push<build_joystick>(L, 1);
    lua_setfield(L, -2, std::string(builders[i].name).c_str());
  }
  return 1;
}

}  // namespace framework
