#include "gui/brush/brush_binding.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "framework/json/json.hpp"
#include "framework/support/records.hpp"
#include "gui/ui/gui_proxy.hpp"
#include "gui/ui/ui_state.hpp"
#include "host/controls.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

struct BrushData {
  int meta = 0;  // the brushes' metatable, held by the control tree's anchors
};

// The canvas id of the brush at 1; raises for anything but a brush.
std::string canvas_of(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (push_raw(L, 1, "id") == LUA_TNIL) lua::raise(L, "not a brush");
  std::string id = lua::to_text(L, -1);
  lua_pop(L, 1);
  return id;
}

// An operation of a brush: its arguments pass unchanged. Upvalue: the name.
int forward(lua_State* L) {
  const std::string id = canvas_of(L);
  std::vector<host::ControlValue> args;
  for (int i = 2; i <= lua_gettop(L); ++i) args.push_back(ui::value_at(L, i));
  ui::host_call(L, lua::to_view(L, lua_upvalueindex(1)), id, std::move(args));
  return 0;
}

// draw_polygon and fill_polygon (points): the points, a list of {x, y},
// travel as one JSON text. Upvalue: the name.
int forward_points(lua_State* L) {
  const std::string id = canvas_of(L);
  luaL_checktype(L, 2, LUA_TTABLE);
  ui::host_call(L, lua::to_view(L, lua_upvalueindex(1)), id, {json::encode(L, 2)});
  return 0;
}

// create (canvas control id)
int brush_create(lua_State* L) {
  luaL_checkany(L, 1);
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, 1);
  set_raw(L, -2, "id");
  ui::push_ref(L, host::ScriptState::of(L).data<BrushData>().meta);
  lua_setmetatable(L, -2);
  return 1;
}

}  // namespace

int open_brush(lua_State* L) {
  lua_createtable(L, 0, 2);  // the metatable
  lua_createtable(L, 0, static_cast<int>(host::kCanvasOperations.size()));
  for (const std::string_view name : host::kCanvasOperations) {
    lua::push(L, name);
    if (name == "draw_polygon" || name == "fill_polygon") {
      lua::push<forward_points>(L, 1);
    } else {
      lua::push<forward>(L, 1);
    }
    lua::push(L, name);
    lua_insert(L, -2);
    lua_rawset(L, -3);
  }
  lua_setfield(L, -2, "__index");
  lua_pushliteral(L, "brush");
  lua_setfield(L, -2, "__metatable");
  int& meta = host::ScriptState::of(L).data<BrushData>().meta;
  if (meta == 0) {
    meta = ui::keep(L);
  } else {  // a reload: the same slot
    ui::data(L).anchors.replace(L, meta, -1);
    lua_pop(L, 1);
  }

  lua_newtable(L);
  lua::push<brush_create>(L);
  lua_setfield(L, -2, "create");
  ui::push_ref(L, ui::data(L).ui);
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, "brush");
  lua_pop(L, 1);
  return 1;
}

}  // namespace framework
