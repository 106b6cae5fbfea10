// The facade's own methods: hot keys and key states, the selection, chat,
// the camera and the scene, the cursor's ground point, the loading time
// left and the game result.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/game/facade.hpp"
#include "framework/base_table.hpp"
#include "framework/point/point_binding.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::game {

namespace {

// Builds the table once and then hands out the same one until on_game_setting_changed empties the
// slot, so a change a script makes to it is seen by later callers.
int game_hotkey(lua_State* L) {
  auto& state = facade(L);
  if (state.hot_keys == 0) {
    const auto groups = services(L).session.hot_keys();
    lua_createtable(L, 0, static_cast<int>(groups.size()));
    for (const auto& group : groups) {
      lua_createtable(L, 0, static_cast<int>(group.keys.size()));
      lua_Integer position = 0;
      for (const auto& [action, key] : group.keys) {
        lua::push(L, game::framework_key_name(key));
        // A list group becomes an array from 1 in the host's order; any other group maps each
        // action to its key name.
        if (group.list) lua_rawseti(L, -2, ++position);
        else lua_setfield(L, -2, action.c_str());
      }
      lua_setfield(L, -2, group.name.c_str());
    }
    hold(L, state.hot_keys, -1);
    return 1;
  }
  push_held(L, state.hot_keys);
  return 1;
}

int game_key_state(lua_State* L) {
  // The type test comes first, so a number or nil answers false and is never read as text.
  lua_pushboolean(L, lua_type(L, 2) == LUA_TSTRING &&
                         facade(L).keyboard.is_down(lua::to_view(L, 2)));
  return 1;
}

int game_selected_unit(lua_State* L) {
  push_held(L, facade(L).selection);
  return 1;
}

int game_chat(lua_State* L) {
  const std::string kind = lua::to_text(L, 2);
  int channel;
  if (kind == "全体") {
    channel = 0;
  } else if (kind == "队伍") {
    channel = 1;
  } else {
    // Any other target raises an error here, so no message goes out under an unset channel.
    lua::raise(L, "错误的消息对象[" + kind + "]");
  }
  services(L).session.send_chat(lua::to_text(L, 3), channel);
  return 0;
}

int game_show_timer(lua_State* L) {
  lua_pushinteger(L, services(L).session.show_time());
  return 1;
}

int game_set_game_scene(lua_State* L) {
  std::vector<std::string> values;
  for (int i = 2; i <= lua_gettop(L); ++i) values.push_back(lua::to_text(L, i));
  lua_pushboolean(L, services(L).session.set_game_scene(values));
  return 1;
}

int game_lock_camera(lua_State* L) {
  services(L).session.lock_camera_move(true);
  return 0;
}

int game_unlock_camera(lua_State* L) {
  services(L).session.lock_camera_move(false);
  return 0;
}

int game_input_mouse(lua_State* L) {
  const auto ground = services(L).session.cursor_ground();
  push_point(L, ground.x, ground.y, ground.z);
  return 1;
}

int game_loading_left(lua_State* L) {
  // With a deadline of 15000 ms and the clock at 12500 this gives 2.5 seconds; once the deadline
  // has passed it gives 0, not a negative time.
  const double left_ms = facade(L).loading_deadline_ms - services(L).clock.monotonic_ms();
  lua_pushnumber(L, std::max(0.0, left_ms) / 1000.0);
  return 1;
}

// Stack: 1 facade, 2 the unit, 3 the answer of unit:is_visible().
int select_visible(lua_State* L, int, lua_KContext) {
  if (lua_toboolean(L, 3)) {
    lua_getfield(L, 2, "_id");
    services(L).session.touch_unit(lua_tointeger(L, -1));
  }
  return 0;
}

int game_select_unit(lua_State* L) {
  // Fixing the stack at two values puts the answer of is_visible at index 3, where select_visible
  // reads it; a missing unit becomes nil and ends the call.
  lua_settop(L, 2);
  if (lua_isnil(L, 2)) return 0;
  lua_getfield(L, 2, "is_visible");
  lua_pushvalue(L, 2);
  // The rest of the work sits in the continuation, which finds the unit on the stack and not in a
  // local variable.
  return lua::call<select_visible>(L, 1, 1, 0);
}

// ---- the game result -----------------------------------------------------

int game_get_winner(lua_State* L) {
  push_held(L, facade(L).winner);
  return 1;
}

// base.team(base.player(winner):get_team_id()), one call per step; `done`
// counts the calls made so far, whose result is on top.
int winner_team_step(lua_State* L, int, lua_KContext done) {
  // Each step pushes a function and its argument, then names itself as the continuation with the
  // next count, so progress is carried by done and the stack alone.
  switch (done) {
    case 0:
      push_base_member(L, "player");
      push_held(L, facade(L).winner);
      return lua::call<winner_team_step>(L, 1, 1, 1);
    case 1: {
      // The player returned by the first call is needed twice, as the table to look in and as
      // self.
      const int player = lua_gettop(L);
      lua_getfield(L, player, "get_team_id");
      lua_pushvalue(L, player);
      return lua::call<winner_team_step>(L, 1, 1, 2);
    }
    case 2:
      push_base_member(L, "team");
      // The team id is already on top, so the function is moved beneath it to form the call.
      lua_insert(L, -2);
      return lua::call<winner_team_step>(L, 1, 1, 3);
    default: return 1;
  }
}

int game_get_winner_team(lua_State* L) {
  lua_settop(L, 0);
  return winner_team_step(L, LUA_OK, 0);
}

int game_camera_focus(lua_State* L) {
  std::int64_t id = 0;
  // Without a unit the id stays 0 and the session is still called.
  if (!lua_isnoneornil(L, 2)) {
    lua_getfield(L, 2, "_id");
    id = lua_tointeger(L, -1);
  }
  services(L).session.camera_focus(id);
  return 0;
}

}  // namespace

const luaL_Reg kMethods[] = {
    {"hotkey", lua::fn<game_hotkey>},
    {"key_state", lua::fn<game_key_state>},
    {"selected_unit", lua::fn<game_selected_unit>},
    {"chat", lua::fn<game_chat>},
    {"show_timer", lua::fn<game_show_timer>},
    {"set_game_scene", lua::fn<game_set_game_scene>},
    {"lock_camera", lua::fn<game_lock_camera>},
    {"unlock_camera", lua::fn<game_unlock_camera>},
    {"input_mouse", lua::fn<game_input_mouse>},
    {"loading_left", lua::fn<game_loading_left>},
    {"select_unit", lua::fn<game_select_unit>},
    {"get_winner", lua::fn<game_get_winner>},
    {"get_winner_team", lua::fn<game_get_winner_team>},
    {"camera_focus", lua::fn<game_camera_focus>},
    {nullptr, nullptr},
};

}  // namespace framework::game
