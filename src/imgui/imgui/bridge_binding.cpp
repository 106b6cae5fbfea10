// The retained-template bridge: a retained control tree hosted inside a
// wrapper element. Each wrapper's record lives in the wrapper's data table
// under a key of the bridge's own; the records with a live tree are listed
// in `RMGUI`, and the side map holds each one's last props function. The
// clean-up pass on "游戏-更新" takes the tree of every wrapper that was not
// begun since the pass before.
#include "imgui/imgui/bridge_binding.hpp"

#include "framework/event/event_binding.hpp"
#include "framework/guard/guarded_call.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "gui/ui/control_records.hpp"
#include "gui/ui/ui_state.hpp"
#include "gui/ui/ui_tree.hpp"
#include "imgui/imgui/host_calls.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace imgui {

namespace {

const char kRecordKey = 0;  // the records' key in the wrappers' data tables
const char kList = 0;       // RMGUI
const char kSideMap = 0;    // record -> its last props function

// Calls the function below the `nargs` arguments on top under the error
// reporter; on success leaves its first result on top and returns true,
// otherwise leaves nothing.
bool guarded_call1(lua_State* L, int nargs) {
  const int function = lua_gettop(L) - nargs;
  framework::push_error_handler(L);
  lua_insert(L, function);
  const int status = lua_pcall(L, nargs, 1, function);
  if (status != LUA_OK) {
    framework::log_stopped(L, status, framework::Report::reporter);
    lua_settop(L, function - 1);
    return false;
  }
  lua_remove(L, function);
  return true;
}

void push_kept_or_fail(lua_State* L, const void* key) {
  if (!framework::push_kept(L, key)) lua::raise(L, "the immediate-mode facade is not loaded");
}

// Pushes the record of the current element, or nil.
void push_record(lua_State* L) {
  const host::ImmediateKey key = service(L).current_element();
  if (key == 0) {
    lua_pushnil(L);
    return;
  }
  push_data(L, key);
  lua_pushlightuserdata(L, const_cast<char*>(&kRecordKey));
  lua_rawget(L, -2);
  lua_remove(L, -2);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
}

// Removes the record's tree, when it has one (removing a removed control
// does nothing).
void remove_tree(lua_State* L, int record) {
  if (framework::push_raw(L, record, "ui") != LUA_TTABLE) {
    lua_pop(L, 1);
    return;
  }
  lua::push<framework::ui::control_remove>(L);
  lua_insert(L, -2);
  framework::guarded_call(L, 1);
}

bool listed(lua_State* L, int list, int record) {
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, list));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, list, i);
    const bool same = lua_rawequal(L, -1, record);
    lua_pop(L, 1);
    if (same) return true;
  }
  return false;
}

// Builds the tree of the template function at `function` for the record
// at `record` of the wrapper named at `name`. Stack balanced.
void build(lua_State* L, int record, int function, int name, const std::string& wrapper_id) {
  const int top = lua_gettop(L);
  remove_tree(L, record);
  lua_pushvalue(L, function);
  if (!guarded_call1(L, 0)) return;
  const int node = lua_gettop(L);
  if (lua_istable(L, node)) {
    lua_pushvalue(L, name);
    framework::set_raw(L, node, "name");
  }
  lua::push<framework::ui::ui_create>(L);
  lua_pushvalue(L, node);
  framework::push_error_handler(L);
  lua_insert(L, -3);
  const int status = lua_pcall(L, 1, 3, -3);
  if (status != LUA_OK) {
    framework::log_stopped(L, status, framework::Report::reporter);
    lua_settop(L, top);
    return;
  }
  const int root = lua_gettop(L) - 2, bind = root + 1, slot = root + 2;
  // Under a proxy of the wrapper's control in place of "main": the batch
  // at the next UI tick makes the tree under the wrapper.
  lua_createtable(L, 0, 2);
  const int proxy = lua_gettop(L);
  lua::push(L, wrapper_id);
  lua_setfield(L, proxy, "id");
  lua_newtable(L);
  lua_setfield(L, proxy, "child");
  framework::ui::push_ref(L, framework::ui::data(L).meta);
  lua_setmetatable(L, proxy);
  framework::ui::attach(L, proxy, root);

  framework::push_raw(L, root, "id");
  framework::set_raw(L, record, "id");
  lua_pushvalue(L, root);
  framework::set_raw(L, record, "ui");
  lua_pushvalue(L, bind);
  framework::set_raw(L, record, "bind");
  lua_pushboolean(L, 1);
  framework::set_raw(L, record, "wait");
  if (lua_istable(L, slot)) {
    framework::push_raw(L, slot, "id");
  } else {
    lua_pushnil(L);
  }
  framework::set_raw(L, record, "slot_id");
  push_kept_or_fail(L, &kList);
  const int list = lua_gettop(L);
  if (!listed(L, list, record)) {
    lua_pushvalue(L, record);
    lua_rawseti(L, list, static_cast<lua_Integer>(lua_rawlen(L, list)) + 1);
  }
  lua_settop(L, top);
}

// begin_template(name, template function) -> true when the wrapper is
// drawn, else nothing
int begin_template(lua_State* L) {
  const host::ImmediateName name = name_at(L, 1);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  auto& ui = service(L);
  if (!ui.begin_wrapper(name).drawn) return 0;
  push_data(L, ui.current_element());
  lua_pushlightuserdata(L, const_cast<char*>(&kRecordKey));
  if (lua_rawget(L, 3) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char*>(&kRecordKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, 3);
  }
  const int record = 4;
  framework::push_raw(L, record, "template_func");
  const bool same = lua_rawequal(L, -1, 2);
  lua_pop(L, 1);
  if (!same) {
    build(L, record, 2, 1, ui.state().id);
    // Also after a failure: a failing function is not called again until
    // another one is given.
    lua_pushvalue(L, 2);
    framework::set_raw(L, record, "template_func");
  }
  lua_pushboolean(L, 1);
  framework::set_raw(L, record, "acitive");
  lua_pushboolean(L, 1);
  return 1;
}

// end_template(name): the wrapper closes without the root's id in the
// frame its tree was built in, with it from then on.
int end_template(lua_State* L) {
  push_record(L);
  const int record = lua_gettop(L);
  if (lua_isnil(L, record)) return 0;
  auto& ui = service(L);
  framework::push_raw(L, record, "wait");
  const bool waiting = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  if (waiting) {
    lua_pushboolean(L, 0);
    framework::set_raw(L, record, "wait");
    ui.end_wrapper({});
    return 0;
  }
  framework::push_raw(L, record, "id");
  std::string id;
  if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) id = std::string(lua::to_view(L, -1));
  ui.end_wrapper(id);
  return 0;
}

// The props2 function of template_props: (values..., props function).
int write_template_props(lua_State* L) {
  const int top = lua_gettop(L);
  if (top == 0 || !lua_isfunction(L, top)) return 0;
  push_record(L);
  const int record = lua_gettop(L);
  if (lua_isnil(L, record)) return 0;
  push_kept_or_fail(L, &kSideMap);
  lua_pushvalue(L, record);
  lua_pushvalue(L, top);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  luaL_checkstack(L, top + 4, "too many props values");
  lua_pushvalue(L, top);
  for (int i = 1; i < top; ++i) lua_pushvalue(L, i);
  if (!guarded_call1(L, top - 1)) return 0;
  const int values = lua_gettop(L);
  if (!lua_istable(L, values)) return 0;
  framework::push_raw(L, record, "bind");
  const int bind = lua_gettop(L);
  if (!lua_istable(L, bind)) return 0;
  lua_pushnil(L);
  while (lua_next(L, values)) {
    lua_pushvalue(L, -2);
    lua_gettable(L, bind);
    const bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 1);
    if (same) {
      lua_pop(L, 1);
      continue;
    }
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_settable(L, bind);
  }
  return 0;
}

// template_props(values..., props function)
int template_props(lua_State* L) {
  lua::push<write_template_props>(L);
  lua_insert(L, 1);
  return props2(L);
}

int begin_template_slot(lua_State* L) {
  push_record(L);
  const int record = lua_gettop(L);
  if (lua_isnil(L, record)) {
    lua_pushboolean(L, 0);
    return 1;
  }
  auto& ui = service(L);
  framework::push_raw(L, record, "slot_id");
  std::string slot;
  if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) slot = std::string(lua::to_view(L, -1));
  lua_pushboolean(L, ui.begin_view(slot, std::string("slot")));
  return 1;
}

int end_template_slot(lua_State* L) {
  service(L).end_view();
  return 0;
}

// The clean-up pass, on "游戏-更新": from the last record to the first, a
// record begun since the pass before is marked not begun; any other loses
// its tree and its place in the list and the side map.
int clean_up(lua_State* L) {
  lua_settop(L, 0);
  push_kept_or_fail(L, &kList);
  push_kept_or_fail(L, &kSideMap);
  constexpr int list = 1, side = 2;
  for (auto i = static_cast<lua_Integer>(lua_rawlen(L, list)); i >= 1; --i) {
    lua_settop(L, side);
    lua_rawgeti(L, list, i);
    const int record = 3;
    if (lua_istable(L, record)) {
      framework::push_raw(L, record, "acitive");
      const bool begun = lua_toboolean(L, -1) != 0;
      lua_pop(L, 1);
      if (begun) {
        lua_pushboolean(L, 0);
        framework::set_raw(L, record, "acitive");
        continue;
      }
      remove_tree(L, record);
      lua_pushnil(L);
      framework::set_raw(L, record, "ui");
      lua_pushnil(L);
      framework::set_raw(L, record, "template_func");
      lua_pushvalue(L, record);
      lua_pushnil(L);
      lua_rawset(L, side);
    }
    // Out of the list, the entries behind it moving up.
    const auto n = static_cast<lua_Integer>(lua_rawlen(L, list));
    for (lua_Integer at = i; at < n; ++at) {
      lua_rawgeti(L, list, at + 1);
      lua_rawseti(L, list, at);
    }
    lua_pushnil(L);
    lua_rawseti(L, list, n);
  }
  return 0;
}

const luaL_Reg kBridge[] = {
    {"begin_template", lua::fn<begin_template>},
    {"end_template", lua::fn<end_template>},
    {"template_props", lua::fn<template_props>},
    {"begin_template_slot", lua::fn<begin_template_slot>},
    {"end_template_slot", lua::fn<end_template_slot>},
    {nullptr, nullptr},
};

}  // namespace

void install_bridge(lua_State* L, int facade) {
  facade = lua_absindex(L, facade);
  lua_pushvalue(L, facade);
  lua::set_functions(L, kBridge);
  lua_pop(L, 1);
  lua_newtable(L);
  framework::keep(L, &kList);
  lua_setfield(L, facade, "RMGUI");
  lua_newtable(L);
  framework::keep(L, &kSideMap);
  lua_pop(L, 1);
  lua::push<clean_up>(L);
  framework::events::on_game_event(L, "游戏-更新");
}

}  // namespace imgui
