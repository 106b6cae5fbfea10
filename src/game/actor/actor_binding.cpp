#include "game/actor/actor_binding.hpp"

#include <optional>
#include <string>

#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "game/eff/eff_binding.hpp"
#include "game/table/table_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

const char kClass[] = "actor";
const char kActorMapKey = 0;   // host id -> actor, weak values
const char kServerMapKey = 0;  // server id -> actor
const char kParentsKey = 0;    // child actor -> parent, weak keys
const char kInfoKey = 0;       // the record `actor_info` gives

host::GameObjects* objects(lua_State* L) { return host::ScriptState::of(L).services().objects; }

void push_actor_map(lua_State* L) { framework::push_kept_table(L, &kActorMapKey, "v"); }
void push_server_map(lua_State* L) { framework::push_kept_table(L, &kServerMapKey, nullptr); }
void push_parents(lua_State* L) { framework::push_kept_table(L, &kParentsKey, "k"); }

// The host id of the actor at `self`.
std::int64_t id_of(lua_State* L, int self) {
  luaL_checktype(L, self, LUA_TTABLE);
  lua_getfield(L, self, "_id");
  int whole = 0;
  const lua_Integer id = lua_tointegerx(L, -1, &whole);
  lua_pop(L, 1);
  if (!whole) luaL_error(L, "actor without a host id");
  return id;
}

double number_arg(lua_State* L, int index) { return luaL_checknumber(L, index); }

// Takes the actor at `child` out of its parent's list of child actors.
void leave_parent(lua_State* L, int child) {
  child = lua_absindex(L, child);
  push_parents(L);
  const int parents = lua_gettop(L);
  lua_pushvalue(L, child);
  if (lua_rawget(L, parents) == LUA_TTABLE && lua_getfield(L, -1, "actors") == LUA_TTABLE) {
    const int list = lua_gettop(L);
    const lua_Integer count = luaL_len(L, list);
    lua_Integer found = 0;
    for (lua_Integer i = 1; i <= count && found == 0; ++i) {
      lua_geti(L, list, i);
      if (lua_rawequal(L, -1, child)) found = i;
      lua_pop(L, 1);
    }
    if (found != 0) {
      for (lua_Integer i = found; i < count; ++i) {
        lua_geti(L, list, i + 1);
        lua_seti(L, list, i);
      }
      lua_pushnil(L);
      lua_seti(L, list, count);
    }
  }
  lua_pushvalue(L, child);
  lua_pushnil(L);
  lua_rawset(L, parents);
  lua_settop(L, parents - 1);
}

// ---- methods ---------------------------------------------------------------

int actor_tostring(lua_State* L) {
  const std::int64_t id = id_of(L, 1);
  lua_getfield(L, 1, "_name");
  lua_getfield(L, 1, "_type");
  std::string text = "{actor|" + std::to_string(id) + "|";
  text += lua::to_text(L, -2);
  text += "|";
  text += lua::to_text(L, -1);
  lua::push(L, text);
  return 1;
}

// destroy(force): the host removes it; it leaves both maps and its parent.
int actor_destroy(lua_State* L) {
  const std::int64_t id = id_of(L, 1);
  const bool force = lua_toboolean(L, 2);
  if (auto* host = objects(L)) host->remove_actor(id, force);
  push_actor_map(L);
  lua_pushinteger(L, id);
  lua_pushnil(L);
  lua_rawset(L, -3);
  if (lua_getfield(L, 1, "_server_id") != LUA_TNIL) {
    push_server_map(L);
    lua_pushvalue(L, -2);
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  leave_parent(L, 1);
  return 0;
}

int actor_set_owner(lua_State* L) {
  const std::int64_t id = id_of(L, 1);
  const lua_Integer slot = luaL_checkinteger(L, 2);
  lua_getfield(L, 1, "_slot_id");
  int whole = 0;
  const lua_Integer current = lua_tointegerx(L, -1, &whole);
  if (whole && current == slot) return 0;
  lua_pushinteger(L, slot);
  lua_setfield(L, 1, "_slot_id");
  if (auto* host = objects(L)) host->set_actor_owner(id, slot);
  return 0;
}

int actor_set_shadow(lua_State* L) {
  const std::int64_t id = id_of(L, 1);
  if (auto* host = objects(L)) host->set_actor_shadow(id, lua_toboolean(L, 2));
  return 0;
}

// set_position(x, y, z) or set_position(point)
int actor_set_position(lua_State* L) {
  const std::int64_t id = id_of(L, 1);
  double xyz[3];
  if (lua_istable(L, 2)) {
    lua_getfield(L, 2, "type");
    const bool point = lua_type(L, -1) == LUA_TSTRING && lua::to_view(L, -1) == "point";
    lua_pop(L, 1);
    luaL_argexpected(L, point, 2, "point");
    for (int i = 0; i < 3; ++i) {
      lua_geti(L, 2, i + 1);
      xyz[i] = lua_tonumber(L, -1);
      lua_pop(L, 1);
    }
  } else {
    for (int i = 0; i < 3; ++i) xyz[i] = number_arg(L, 2 + i);
  }
  if (auto* host = objects(L)) host->set_actor_location(id, xyz[0], xyz[1], xyz[2], true);
  return 0;
}

int actor_set_ground_z(lua_State* L) {
  const std::int64_t id = id_of(L, 1);
  const double z = number_arg(L, 2);
  if (auto* host = objects(L)) host->set_actor_ground_z(id, z);
  return 0;
}

int actor_set_rotation(lua_State* L) {
  const std::int64_t id = id_of(L, 1);
  const double x = number_arg(L, 2), y = number_arg(L, 3), z = number_arg(L, 4);
  if (auto* host = objects(L)) host->set_actor_rotation(id, x, y, z);
  return 0;
}

int actor_set_scale(lua_State* L) {
  const std::int64_t id = id_of(L, 1);
  const double scale = number_arg(L, 2);
  if (auto* host = objects(L)) host->set_actor_scale(id, scale, true);
  return 0;
}

int actor_set_asset(lua_State* L) {
  const std::int64_t id = id_of(L, 1);
  const std::string_view asset = lua::check_view(L, 2);
  if (auto* host = objects(L)) host->set_actor_asset(id, asset);
  return 0;
}

int actor_attach_to(lua_State* L) {
  attach_to(L, id_of(L, 1), 2, 3);
  return 0;
}

int actor_play(lua_State* L) {
  const std::int64_t id = id_of(L, 1);
  if (auto* host = objects(L)) host->play_actor(id);
  return 0;
}

// play_animation(animation, {loop =, speed =})
int actor_play_animation(lua_State* L) {
  const std::int64_t id = id_of(L, 1);
  const std::string_view animation = lua::check_view(L, 2);
  bool loop = false;
  double speed = 1.0;
  if (lua_istable(L, 3)) {
    lua_getfield(L, 3, "loop");
    loop = lua_toboolean(L, -1);
    if (lua_getfield(L, 3, "speed") != LUA_TNIL) speed = luaL_checknumber(L, -1);
    lua_pop(L, 2);
  }
  if (auto* host = objects(L)) host->play_actor_animation(id, animation, loop, speed);
  return 0;
}

int actor_stop(lua_State* L) {
  const std::int64_t id = id_of(L, 1);
  if (auto* host = objects(L)) host->stop_actor(id, lua_toboolean(L, 2));
  return 0;
}

int actor_pause(lua_State* L) {
  const std::int64_t id = id_of(L, 1);
  if (auto* host = objects(L)) host->pause_actor(id);
  return 0;
}

int actor_resume(lua_State* L) {
  const std::int64_t id = id_of(L, 1);
  if (auto* host = objects(L)) host->resume_actor(id);
  return 0;
}

int actor_set_volume(lua_State* L) {
  const std::int64_t id = id_of(L, 1);
  const double volume = number_arg(L, 2);
  if (auto* host = objects(L)) host->set_actor_volume(id, volume);
  return 0;
}

// Pushes the data entry of the actor at `self`: its `cache`, or the
// cached data of its name.
void push_own_entry(lua_State* L, int self) {
  if (lua_getfield(L, self, "cache") != LUA_TNIL) return;
  lua_pop(L, 1);
  lua_getfield(L, self, "_name");
  push_cached(L, -1);
  lua_remove(L, -2);
}

// Reads the fields X, Y and Z of the table at `index` (0 where absent).
void read_xyz(lua_State* L, int index, double xyz[3]) {
  index = lua_absindex(L, index);
  static const char* const kFields[] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    xyz[i] = 0;
    if (lua_istable(L, index)) {
      lua_getfield(L, index, kFields[i]);
      xyz[i] = lua_tonumber(L, -1);
      lua_pop(L, 1);
    }
  }
}

// Calls the method `name` of the actor at `actor` with the `nargs` values
// on top (popped).
void call_method(lua_State* L, int actor, const char* name, int nargs) {
  actor = lua_absindex(L, actor);
  lua_getfield(L, actor, name);
  lua_insert(L, -1 - nargs);
  lua_pushvalue(L, actor);
  lua_insert(L, -1 - nargs);
  lua_call(L, nargs + 1, 0);
}

// create_actor(link): one child actor of the cached link.
int actor_create_actor(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  push_cached(L, 2);
  const int entry = 3;
  if (lua_isnil(L, entry)) return 0;
  push_new_actor(L, 2, 0, false);
  const int child = 4;
  if (lua_isnil(L, child)) return 0;

  if (lua_getfield(L, 1, "actors") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, 1, "actors");
  }
  lua_pushvalue(L, child);
  lua_seti(L, -2, luaL_len(L, -2) + 1);
  lua_pop(L, 1);
  push_parents(L);
  lua_pushvalue(L, child);
  lua_pushvalue(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);

  lua_pushvalue(L, 1);
  lua_getfield(L, entry, "SocketName");
  if (lua_type(L, -1) != LUA_TSTRING || lua_rawlen(L, -1) == 0) {
    lua_pop(L, 1);
    call_method(L, child, "attach_to", 1);
  } else {
    call_method(L, child, "attach_to", 2);
  }
  double xyz[3];
  lua_getfield(L, entry, "Offset");
  read_xyz(L, -1, xyz);
  lua_pop(L, 1);
  for (double v : xyz) lua_pushnumber(L, v);
  call_method(L, child, "set_position", 3);
  lua_getfield(L, entry, "Rotation");
  read_xyz(L, -1, xyz);
  lua_pop(L, 1);
  for (double v : xyz) lua_pushnumber(L, v);
  call_method(L, child, "set_rotation", 3);
  call_method(L, child, "play", 0);
  return 0;
}

// create_actors(message): the children of the model that the message makes.
int actor_create_actors(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  push_own_entry(L, 1);
  if (!lua_istable(L, 3)) return 0;
  lua_getfield(L, 3, "Model");
  push_cached(L, -1);
  const int model = lua_gettop(L);
  if (!lua_istable(L, model)) return 0;
  if (lua_getfield(L, model, "ActorArray") != LUA_TTABLE) return 0;
  const int links = lua_gettop(L);
  const lua_Integer count = luaL_len(L, links);
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_geti(L, links, i);
    const int link = lua_gettop(L);
    push_cached(L, link);
    bool makes = false;
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "EventCreationModel");
      makes = lua_compare(L, -1, 2, LUA_OPEQ);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (makes) call_method(L, 1, "create_actor", 1);
    lua_settop(L, links);
  }
  return 0;
}

// destroy_actors(message): the children whose data the message destroys.
// A destroyed child leaves the list (destroy takes it out), so the walk
// goes over a copy.
int actor_destroy_actors(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  push_own_entry(L, 1);
  if (!lua_istable(L, 3)) return 0;
  if (lua_getfield(L, 1, "actors") != LUA_TTABLE) return 0;
  const int list = lua_gettop(L);
  const lua_Integer count = luaL_len(L, list);
  lua_createtable(L, count > 0 && count < 1 << 20 ? static_cast<int>(count) : 0, 0);
  const int copy = lua_gettop(L);
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_geti(L, list, i);
    lua_seti(L, copy, i);
  }
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_geti(L, copy, i);
    const int child = lua_gettop(L);
    bool destroys = false;
    if (lua_istable(L, child)) {
      lua_getfield(L, child, "_name");
      push_cached(L, -1);
      if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "EventDestructionModel");
        destroys = lua_compare(L, -1, 2, LUA_OPEQ);
      }
    }
    lua_settop(L, child);
    if (destroys) call_method(L, child, "destroy", 0);
    lua_settop(L, copy);
  }
  return 0;
}

const luaL_Reg kMethods[] = {
    {"__tostring", lua::fn<actor_tostring>},
    {"destroy", lua::fn<actor_destroy>},
    {"remove", lua::fn<actor_destroy>},
    {"set_owner", lua::fn<actor_set_owner>},
    {"set_shadow", lua::fn<actor_set_shadow>},
    {"set_position", lua::fn<actor_set_position>},
    {"set_ground_z", lua::fn<actor_set_ground_z>},
    {"set_rotation", lua::fn<actor_set_rotation>},
    {"set_scale", lua::fn<actor_set_scale>},
    {"set_asset", lua::fn<actor_set_asset>},
    {"attach_to", lua::fn<actor_attach_to>},
    {"play", lua::fn<actor_play>},
    {"play_animation", lua::fn<actor_play_animation>},
    {"stop", lua::fn<actor_stop>},
    {"pause", lua::fn<actor_pause>},
    {"resume", lua::fn<actor_resume>},
    {"set_volume", lua::fn<actor_set_volume>},
    {"create_actor", lua::fn<actor_create_actor>},
    {"create_actors", lua::fn<actor_create_actors>},
    {"destroy_actors", lua::fn<actor_destroy_actors>},
    {nullptr, nullptr},
};

// ---- members of base -------------------------------------------------------

// actor(name, server id, skip birth) -> the actor, or nothing
int base_actor(lua_State* L) {
  lua_settop(L, 3);
  push_new_actor(L, 1, lua_isnil(L, 2) ? 0 : 2, lua_toboolean(L, 3));
  return 1;
}

int actor_info(lua_State* L) {
  if (framework::push_kept(L, &kInfoKey)) return 1;
  lua_createtable(L, 0, 2);
  push_actor_map(L);
  lua_setfield(L, -2, "actor_map");
  push_server_map(L);
  lua_setfield(L, -2, "server_actor_map");
  framework::keep(L, &kInfoKey);
  return 1;
}

// "表现-动画事件" (trigger, actor id, message, animation)
int on_animation_event(lua_State* L) {
  lua_settop(L, 3);
  push_actor_map(L);
  lua_pushvalue(L, 2);
  if (lua_gettable(L, -2) != LUA_TTABLE) return 0;
  const int actor = lua_gettop(L);
  lua_pushvalue(L, 3);
  call_method(L, actor, "create_actors", 1);
  lua_pushvalue(L, 3);
  call_method(L, actor, "destroy_actors", 1);
  return 0;
}

}  // namespace

void push_new_actor(lua_State* L, int name, int server_id, bool skip_birth) {
  name = lua_absindex(L, name);
  if (server_id != 0) server_id = lua_absindex(L, server_id);
  const int top = lua_gettop(L);
  if (lua_type(L, name) != LUA_TSTRING || !push_data_table(L, "actor") || !lua_istable(L, -1)) {
    lua_settop(L, top);
    lua_pushnil(L);
    return;
  }
  lua_pushvalue(L, name);
  lua_gettable(L, -2);
  const int row = lua_gettop(L);
  auto* host = objects(L);
  if (!lua_istable(L, row) || !host) {
    lua_settop(L, top);
    lua_pushnil(L);
    return;
  }
  if (server_id != 0) luaL_checkinteger(L, server_id);
  const host::ActorMade made = host->create_actor(lua::to_view(L, name), skip_birth);
  if (!made.ok) {
    lua_settop(L, top);
    lua_pushnil(L);
    return;
  }
  lua_createtable(L, 0, 6);
  const int actor = lua_gettop(L);
  lua_getfield(L, row, "NodeType");
  lua_setfield(L, actor, "_type");
  lua_pushinteger(L, made.id);
  lua_setfield(L, actor, "_id");
  lua_pushinteger(L, made.slot);
  lua_setfield(L, actor, "_slot_id");
  lua_pushvalue(L, name);
  lua_setfield(L, actor, "_name");
  framework::push_record_class(L, kClass, kMethods, "actor");
  lua_setmetatable(L, actor);
  push_actor_map(L);
  lua_pushinteger(L, made.id);
  lua_pushvalue(L, actor);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  if (server_id != 0) {
    lua_pushvalue(L, server_id);
    lua_setfield(L, actor, "_server_id");
    push_server_map(L);
    lua_pushvalue(L, server_id);
    lua_pushvalue(L, actor);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  lua_replace(L, top + 1);
  lua_settop(L, top + 1);
}

void push_server_actor(lua_State* L, int server_id) {
  server_id = lua_absindex(L, server_id);
  push_server_map(L);
  lua_pushvalue(L, server_id);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 2);
    lua_pushnil(L);
    return;
  }
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

void attach_to(lua_State* L, std::int64_t id, int target, int socket) {
  target = lua_absindex(L, target);
  socket = lua_absindex(L, socket);
  std::optional<std::int64_t> target_id;
  if (lua_istable(L, target)) lua_getfield(L, target, "_id");
  else lua_pushvalue(L, target);
  int whole = 0;
  const lua_Integer read = lua_type(L, -1) == LUA_TNUMBER ? lua_tointegerx(L, -1, &whole) : 0;
  lua_pop(L, 1);
  if (whole) target_id = read;
  if (!target_id) {
    framework::log_line(L, host::Level::error, "attach to target nil.");
    return;
  }
  if (*target_id == id) {
    framework::log_line(L, host::Level::error, "cannot attach actor to iteself.");
    return;
  }
  auto* host = objects(L);
  if (!host) return;
  if (lua_type(L, socket) == LUA_TSTRING) {
    host->attach_to_socket(id, *target_id, lua::to_view(L, socket));
  } else {
    host->attach_to_socket(id, *target_id, std::nullopt);
  }
}

int open_actor(lua_State* L) {
  push_actor_map(L);
  push_server_map(L);
  lua_pop(L, 2);
  lua_pushcfunction(L, lua::fn<base_actor>);
  framework::set_base_member(L, "actor");
  lua_pop(L, 1);
  lua_pushcfunction(L, lua::fn<actor_info>);
  framework::set_base_member(L, "actor_info");
  lua_pop(L, 1);
  lua_pushcfunction(L, lua::fn<on_animation_event>);
  framework::events::on_game_event(L, "表现-动画事件");
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace game
