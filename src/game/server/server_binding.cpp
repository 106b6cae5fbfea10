#include "game/server/server_binding.hpp"

#include <cstdint>
#include <string>

#include "framework/base_table.hpp"
#include "framework/game/facade.hpp"
#include "framework/guard/guarded_call.hpp"
#include "framework/json/json.hpp"
#include "framework/module_names.hpp"
#include "framework/reload/hot_reload_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "game/actor/actor_binding.hpp"
#include "host/msgpack_codec.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

const char kRegistryKey = 0;  // s2c_fmap: class -> (method -> function)

// A handler that takes longer than this many milliseconds is logged.
constexpr std::int64_t kHandlerBudgetMs = 1000;

const char* const kBuiltIns[] = {"reload", "bind", "subscribe", "clock", "s2c_rpc"};

// The actor methods the map server may call by server id, in order.
const char* const kActorFuncs[] = {"destroy",  "set_owner",      "set_asset",    "set_shadow",
                                   "set_position", "set_ground_z", "set_rotation", "set_scale",
                                   "play",     "play_animation", "stop",         "pause",
                                   "resume",   "set_volume"};

void push_registry(lua_State* L) {
  if (framework::push_kept(L, &kRegistryKey)) return;
  lua_newtable(L);
  framework::keep(L, &kRegistryKey);
}

// Pushes registry[class], made on first use.
void push_class_map(lua_State* L, int cls) {
  cls = lua_absindex(L, cls);
  push_registry(L);
  lua_pushvalue(L, cls);
  if (lua_gettable(L, -2) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, cls);
    lua_pushvalue(L, -2);
    lua_settable(L, -4);
  }
  lua_remove(L, -2);
}

// ---- the registry ---------------------------------------------------------

// register_func(class, method, function)
int register_func(lua_State* L) {
  luaL_checkany(L, 1);
  luaL_checkany(L, 2);
  luaL_checktype(L, 3, LUA_TFUNCTION);
  push_class_map(L, 1);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_settable(L, -3);
  return 0;
}

// register_fnames(class, names, maker): each listed name gets maker(name).
int register_fnames(lua_State* L) {
  luaL_checkany(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  luaL_checktype(L, 3, LUA_TFUNCTION);
  lua_settop(L, 3);
  push_class_map(L, 1);
  const int map = 4;
  const lua_Integer count = luaL_len(L, 2);
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_geti(L, 2, i);
    lua_pushvalue(L, 3);
    lua_pushvalue(L, -2);
    lua_call(L, 1, 1);
    lua_settable(L, map);
  }
  return 0;
}

// The maker of the actor methods: (server id, ...) calls the method of
// that name on the actor of the server id, when there is one.
int actor_call(lua_State* L) {
  const int nargs = lua_gettop(L);
  if (nargs < 1) return 0;
  push_server_actor(L, 1);
  if (lua_isnil(L, -1)) return 0;
  const int actor = lua_gettop(L);
  lua_getfield(L, actor, lua::to_view(L, lua_upvalueindex(1)).data());
  lua_pushvalue(L, actor);
  for (int i = 2; i <= nargs; ++i) lua_pushvalue(L, i);
  lua_call(L, nargs, 0);
  return 0;
}

int make_actor_call(lua_State* L) {
  luaL_checkstring(L, 1);
  lua_settop(L, 1);
  lua::push<actor_call>(L, 1);
  return 1;
}

// actor.create_actor(server id, name)
int rpc_create_actor(lua_State* L) {
  lua_settop(L, 2);
  push_new_actor(L, 2, 1, false);
  return 0;
}

// Pushes the target a server call names: the id itself above 0 (a unit's
// host id), otherwise the actor of that server id (nil when none).
void push_target(lua_State* L, int target) {
  if (lua_type(L, target) == LUA_TNUMBER && lua_tonumber(L, target) > 0) {
    lua_pushvalue(L, target);
  } else {
    push_server_actor(L, target);
  }
}

// actor.attach_to(server id, target id, socket)
int rpc_actor_attach_to(lua_State* L) {
  lua_settop(L, 3);
  push_server_actor(L, 1);
  push_target(L, 2);
  if (lua_isnil(L, 4) || lua_isnil(L, 5)) return 0;
  lua_getfield(L, 4, "attach_to");
  lua_pushvalue(L, 4);
  lua_pushvalue(L, 5);
  lua_pushvalue(L, 3);
  lua_call(L, 3, 0);
  return 0;
}

// unit.attach_to(unit id, target id, socket)
int rpc_unit_attach_to(lua_State* L) {
  lua_settop(L, 3);
  const lua_Integer unit = luaL_checkinteger(L, 1);
  push_target(L, 2);
  if (lua_istable(L, 4)) lua_getfield(L, 4, "_id");
  if (lua_isnil(L, -1)) return 0;
  attach_to(L, unit, -1, 3);
  return 0;
}

void fill_registry(lua_State* L) {
  static const char* const kActor = "actor";
  lua_pushcfunction(L, lua::fn<register_func>);
  lua_pushstring(L, kActor);
  lua_pushstring(L, "create_actor");
  lua_pushcfunction(L, lua::fn<rpc_create_actor>);
  lua_call(L, 3, 0);
  lua_pushcfunction(L, lua::fn<register_func>);
  lua_pushstring(L, kActor);
  lua_pushstring(L, "attach_to");
  lua_pushcfunction(L, lua::fn<rpc_actor_attach_to>);
  lua_call(L, 3, 0);
  lua_pushcfunction(L, lua::fn<register_fnames>);
  lua_pushstring(L, kActor);
  lua_createtable(L, static_cast<int>(std::size(kActorFuncs)), 0);
  for (size_t i = 0; i < std::size(kActorFuncs); ++i) {
    lua_pushstring(L, kActorFuncs[i]);
    lua_seti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  lua_pushcfunction(L, lua::fn<make_actor_call>);
  lua_call(L, 3, 0);
  lua_pushcfunction(L, lua::fn<register_func>);
  lua_pushstring(L, "unit");
  lua_pushstring(L, "attach_to");
  lua_pushcfunction(L, lua::fn<rpc_unit_attach_to>);
  lua_call(L, 3, 0);
}

// ---- the built-in handlers ------------------------------------------------

int on_reload(lua_State* L) {
  framework::hot_reload(L);
  return 0;
}

// Pushes the named bind `name` of the UI framework (nil when none).
void push_named_bind(lua_State* L, int name) {
  name = lua_absindex(L, name);
  const int top = lua_gettop(L);
  framework::push_base_member(L, "ui");
  if (lua_istable(L, -1) && lua_getfield(L, -1, "bind") == LUA_TTABLE) {
    lua_pushvalue(L, name);
    lua_gettable(L, -2);
  } else {
    lua_pushnil(L);
  }
  lua_replace(L, top + 1);
  lua_settop(L, top + 1);
}

// With the bind interface at `bind` and the key list at `keys`: pushes the
// record the last key is written into, and the last key. Raises when the
// list is empty or a step gives nothing.
void walk_keys(lua_State* L, int bind, int keys) {
  luaL_checktype(L, keys, LUA_TTABLE);
  const lua_Integer count = luaL_len(L, keys);
  if (count < 1) luaL_error(L, "empty key list");
  lua_pushvalue(L, bind);
  for (lua_Integer i = 1; i < count; ++i) {
    lua_geti(L, keys, i);
    lua_gettable(L, -2);
    if (lua_isnil(L, -1)) luaL_error(L, "no field at key %d", static_cast<int>(i));
    lua_remove(L, -2);
  }
  lua_geti(L, keys, count);
}

// (bind, keys, value, name): writes, then raises the game event.
int bind_write(lua_State* L) {
  walk_keys(L, 1, 2);
  lua_pushvalue(L, 3);
  lua_settable(L, -3);
  lua_pushvalue(L, 4);
  lua_geti(L, 2, 1);
  framework::game::notify(L, "服务器-变量更新", 2);
  return 0;
}

// "bind" {name, key, value}
int on_bind(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "name");
  const int name = lua_gettop(L);
  push_named_bind(L, name);
  if (lua_isnil(L, -1)) return 0;
  const int bind = lua_gettop(L);
  lua_getfield(L, 1, "key");
  const int keys = lua_gettop(L);
  lua_pushcfunction(L, lua::fn<bind_write>);
  lua_pushvalue(L, bind);
  lua_pushvalue(L, keys);
  lua_getfield(L, 1, "value");
  lua_pushvalue(L, name);
  if (lua_pcall(L, 4, 0, 0) == LUA_OK) return 0;
  lua_pop(L, 1);
  std::string keys_text;
  try {
    keys_text = framework::json::encode(L, keys);
  } catch (const std::exception&) {
    keys_text = lua::to_text(L, keys);
  }
  framework::log_line(L, host::Level::error,
                      "服务器访问了不存在的界面变量, 界面名 [" + lua::to_text(L, name) +
                          "], keys " + keys_text);
  return 0;
}

// The function "subscribe" installs: sends "notify" {id, args = {...}}.
int subscribed(lua_State* L) {
  const int count = lua_gettop(L);
  lua_createtable(L, 0, 2);
  const int record = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_setfield(L, record, "id");
  lua_createtable(L, count, 0);
  for (int i = 1; i <= count; ++i) {
    lua_pushvalue(L, i);
    lua_seti(L, -2, i);
  }
  lua_setfield(L, record, "args");
  framework::game::send_to_map_server(L, "notify", record);
  return 0;
}

// "subscribe" {name, key, value}
int on_subscribe(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "name");
  push_named_bind(L, -1);
  if (lua_isnil(L, -1)) return 0;
  const int bind = lua_gettop(L);
  lua_getfield(L, 1, "key");
  walk_keys(L, bind, bind + 1);
  lua_getfield(L, 1, "value");
  lua::push<subscribed>(L, 1);
  lua_settable(L, -3);
  return 0;
}

// "clock" (server clock): handed to the framework's "on_server_clock".
int on_clock(lua_State* L) {
  lua_settop(L, 1);
  framework::push_game_events(L);
  lua_getfield(L, -1, "on_server_clock");
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
  return 0;
}

// "s2c_rpc" {cls, method, args}
int on_rpc(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  push_registry(L);
  lua_getfield(L, 1, "cls");
  if (lua_isnil(L, -1) || lua_gettable(L, 2) != LUA_TTABLE) {
    framework::log_line(L, host::Level::warn, "rpc method class没有注册");
    return 0;
  }
  lua_getfield(L, 1, "method");
  if (lua_isnil(L, -1) || lua_gettable(L, 3) == LUA_TNIL) {
    framework::log_line(L, host::Level::warn, "rpc method没有注册");
    return 0;
  }
  const int function = lua_gettop(L);
  lua_getfield(L, 1, "args");
  luaL_checktype(L, -1, LUA_TTABLE);
  const int list = lua_gettop(L);
  const lua_Integer count = luaL_len(L, list);
  if (count < 0 || count > 1000000) luaL_error(L, "the rpc argument list is too long");
  luaL_checkstack(L, static_cast<int>(count) + 2, "rpc arguments");
  lua_pushvalue(L, function);
  for (lua_Integer i = 1; i <= count; ++i) lua_geti(L, list, i);
  lua_call(L, static_cast<int>(count), 0);
  return 0;
}

const luaL_Reg kHandlers[] = {
    {"reload", lua::fn<on_reload>},     {"bind", lua::fn<on_bind>},
    {"subscribe", lua::fn<on_subscribe>}, {"clock", lua::fn<on_clock>},
    {"s2c_rpc", lua::fn<on_rpc>},       {nullptr, nullptr},
};

// ---- receiving ------------------------------------------------------------

bool is_built_in(lua_State* L, int key) {
  if (lua_type(L, key) != LUA_TSTRING) return false;
  for (const char* name : kBuiltIns) {
    if (lua::to_view(L, key) == name) return true;
  }
  return false;
}

// The LNI text of `args` (its plain text when it is no record).
std::string args_text(lua_State* L, int args) {
  args = lua_absindex(L, args);
  if (!lua_istable(L, args)) return lua::to_text(L, args);
  host::ScriptState::of(L).load_module(L, framework::module_names::lni_writer);
  lua_pushvalue(L, args);
  lua_call(L, 1, 1);
  std::string text = lua::to_text(L, -1);
  lua_pop(L, 1);
  return text;
}

// on_ui_message(bytes)
int on_ui_message(lua_State* L) {
  const std::string_view bytes = lua::check_view(L, 1);
  lua_settop(L, 1);
  try {
    host::msgpack_codec::unpack(L, bytes);
  } catch (const host::msgpack_codec::CodecError& e) {
    framework::log_line(L, host::Level::warn,
                        "服务器发送了不能反序列化的消息\r\n" + std::string(bytes) + "\r\n" +
                            e.what());
    return 0;
  }
  const int record = 2;
  if (!lua_istable(L, record)) luaL_error(L, "the message is no record");
  lua_getfield(L, record, "type");
  const int type = 3;
  lua_getfield(L, record, "args");
  const int args = 4;
  framework::log_line(L, host::Level::info, "base.event.on_ui_message\t" + lua::to_text(L, type));

  push_proto(L);
  if (lua_istable(L, -1) && !lua_isnil(L, type)) {
    lua_pushvalue(L, type);
    lua_gettable(L, -2);
  } else {
    lua_pushnil(L);
  }
  if (lua_isnil(L, -1)) {
    framework::log_line(L, host::Level::warn,
                        "服务器发送了没有处理者的消息\r\n" + lua::to_text(L, type) + "\r\n" +
                            args_text(L, args));
    return 0;
  }
  auto& clock = host::ScriptState::of(L).services().clock;
  const std::int64_t started = clock.system_ms();
  lua_pushvalue(L, args);
  framework::guarded_call(L, 1);
  const std::int64_t used = clock.system_ms() - started;
  if (used > kHandlerBudgetMs) {
    framework::log_line(L, host::Level::info,
                        "处理服务器消息耗时过高\t" + std::to_string(used) + "\t" +
                            std::string(bytes));
  }
  return 0;
}

}  // namespace

void push_proto(lua_State* L) { framework::push_base_member(L, "proto"); }

int open_server(lua_State* L) {
  // A new handler table with the built-in types, over the handlers that
  // were added to the one before (a hot reload loads this module again).
  lua_newtable(L);
  const int proto = lua_gettop(L);
  push_proto(L);
  if (lua_istable(L, -1)) {
    const int old = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, old) != 0) {
      if (!is_built_in(L, -2)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, proto);
      } else {
        lua_pop(L, 1);
      }
    }
  }
  lua_settop(L, proto);
  lua::set_functions(L, kHandlers);
  framework::set_base_member(L, "proto");
  lua_pop(L, 1);

  framework::push_game_events(L);
  lua_pushcfunction(L, lua::fn<on_ui_message>);
  lua_setfield(L, -2, "on_ui_message");
  lua_pop(L, 1);

  fill_registry(L);

  lua_createtable(L, 0, 3);
  push_registry(L);
  lua_setfield(L, -2, "s2c_fmap");
  lua_pushcfunction(L, lua::fn<register_func>);
  lua_setfield(L, -2, "register_func");
  lua_pushcfunction(L, lua::fn<register_fnames>);
  lua_setfield(L, -2, "register_fnames");
  return 1;
}

}  // namespace game
