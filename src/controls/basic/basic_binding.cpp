// The state of `appui_basic` per script state: the z-index counter (per-state
// data) and the one event-prop descriptor (kept).
#include "controls/basic/basic_binding.hpp"

#include <optional>
#include <string>

#include "controls/module_names.hpp"
#include "controls/support/component_kit.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "gui/ui/ui_state.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls::basic {

namespace {

const char kHandle = 0;
const char kEventProp = 0;

struct BasicData {
  lua_Integer z_index = 100;
};

int do_nothing(lua_State*) { return 0; }

// The event prop's setter: false or no value store the do-nothing callback.
// Upvalue: that callback.
int event_setter(lua_State* L) {
  if (lua_toboolean(L, 1)) return 0;
  lua_pushvalue(L, lua_upvalueindex(1));
  return 1;
}

// (self) -> the next z-index.
int get_z_index(lua_State* L) {
  auto& data = host::ScriptState::of(L).data<BasicData>();
  lua_pushinteger(L, ++data.z_index);
  return 1;
}

int event_prop(lua_State* L) {
  push_event_prop(L);
  return 1;
}

// (self, prop_name, default) -> a descriptor writing bind[prop_name].
int proxy_prop(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const std::string field(lua::check_view(L, 2));
  lua_settop(L, 3);
  push_proxy_prop(L, 1, field.c_str());
  return 1;
}

// Upvalues: the instance, the callback.
int safe_next_run(lua_State* L) {
  if (framework::push_raw(L, lua_upvalueindex(1), "ui") == LUA_TNIL) return 0;
  lua_pop(L, 1);
  lua_pushvalue(L, lua_upvalueindex(2));
  return lua::call<lua::no_results>(L, 0, 0, 0);
}

// (self, callback)
int safe_next(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  lua_pushcfunction(L, lua::fn<framework::timers::next>);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua::push<safe_next_run>(L, 2);
  lua_call(L, 1, 0);
  return 0;
}

int get_root_ui(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  push_root_ui(L, 1);
  return 1;
}

// The change-only views. The inner view: (view, index, value). Upvalues:
// the instance, the field name.
int change_row_write(lua_State* L) {
  lua_settop(L, 3);
  kit::read_bind(L, lua_upvalueindex(1), lua_tostring(L, lua_upvalueindex(2)));
  if (!lua_istable(L, 4)) {
    return 0;
  }
  lua_pushvalue(L, 2);
  lua_gettable(L, 4);
  if (lua_rawequal(L, -1, 3)) return 0;
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_settable(L, 4);
  return 0;
}

int read_nothing(lua_State*) { return 0; }

// (view, name) -> the one-level view of bind[name]. Upvalue: the instance.
int change_index(lua_State* L) {
  lua_settop(L, 2);
  lua_newtable(L);
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 2);
  lua::push<change_row_write>(L, 2);
  lua_setfield(L, -2, "__newindex");
  lua::push<read_nothing>(L);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  return 1;
}

// (view, name, value). Upvalue: the instance.
int change_write(lua_State* L) {
  lua_settop(L, 3);
  if (lua_getfield(L, lua_upvalueindex(1), "bind") != LUA_TTABLE) return 0;
  lua_pushvalue(L, 2);
  lua_gettable(L, 4);
  if (lua_rawequal(L, -1, 3)) return 0;
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_settable(L, 4);
  return 0;
}

int after_define(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_newtable(L);
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, 1);
  lua::push<change_index>(L, 1);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, 1);
  lua::push<change_write>(L, 1);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  framework::set_raw(L, 1, "change_bind");
  return 0;
}

const luaL_Reg kOperations[] = {
    {"get_z_index", lua::fn<get_z_index>},
    {"event_prop", lua::fn<event_prop>},
    {"proxy_prop", lua::fn<proxy_prop>},
    {"safe_next", lua::fn<safe_next>},
    {"get_root_ui", lua::fn<get_root_ui>},
    {"after_define", lua::fn<after_define>},
    {nullptr, nullptr},
};

// Pushes map[id] for the root the editor host names for the control at
// `control`; false (pushing nothing) when it names none the map holds.
bool push_editor_root(lua_State* L, int control) {
  host::EditorHost* editor = host::ScriptState::of(L).services().editor;
  if (editor == nullptr) return false;
  const auto root = editor->root_of(framework::ui::id_of(L, control));
  if (!root) return false;
  framework::ui::push_ref(L, framework::ui::data(L).map);
  lua::push(L, *root);
  if (lua_rawget(L, -2) == LUA_TNIL) {  // ids the tree keeps as numbers
    lua_pop(L, 1);
    if (lua_stringtonumber(L, root->c_str()) == 0) lua_pushnil(L);
    lua_rawget(L, -2);
  }
  lua_remove(L, -2);
  if (!lua_isnil(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

}  // namespace

void push_event_prop(lua_State* L) {
  if (framework::push_kept(L, &kEventProp)) return;
  lua_createtable(L, 0, 2);
  lua::push<do_nothing>(L);
  lua_pushvalue(L, -1);
  lua_setfield(L, -3, "default");
  lua::push<event_setter>(L, 1);
  lua_setfield(L, -2, "setter");
  framework::keep(L, &kEventProp);
}

void push_proxy_prop(lua_State* L, int self, const char* field) {
  self = lua_absindex(L, self);
  lua_createtable(L, 0, 2);
  lua_insert(L, -2);
  lua_setfield(L, -2, "default");
  lua_pushvalue(L, self);
  lua_pushstring(L, field);
  lua::push<kit::bind_setter>(L, 2);
  lua_setfield(L, -2, "setter");
}

void raise_event(lua_State* L, int self, const char* name, bool with_record) {
  self = lua_absindex(L, self);
  kit::push_prop(L, self, name);
  if (with_record) {
    lua_rotate(L, -2, 1);
  }
  lua_call(L, with_record ? 1 : 0, 0);
}

void push_root_ui(lua_State* L, int self) {
  if (framework::push_raw(L, self, "ui") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  const int control = lua_gettop(L);
  if (push_editor_root(L, control)) {
    lua_remove(L, control);
    return;
  }
  // The parent links up to the top-most ancestor (a bounded walk).
  for (int depth = 0; depth < 100000; ++depth) {
    if (framework::push_raw(L, -1, "parent") != LUA_TTABLE) {
      lua_pop(L, 1);
      break;
    }
    lua_remove(L, -2);
  }
  if (push_editor_root(L, lua_gettop(L))) lua_remove(L, -2);
}

int open_basic(lua_State* L) {
  if (framework::push_kept(L, &kHandle)) return 1;
  host::ScriptState::of(L).load(L, framework::module_names::ui);
  kit::declare(L, "appui_basic", 0, kOperations);
  framework::keep(L, &kHandle);
  return 1;
}

}  // namespace controls::basic
