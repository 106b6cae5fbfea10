// What the control tree's files share: the per-state registries and the
// small operations on control records and on the control host.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/guard/guarded_table.hpp"
#include "framework/support/guarded.hpp"
#include "framework/support/records.hpp"
#include "host/controls.hpp"
#include "host/script_state.hpp"
#include "lua/api.hpp"

namespace framework::ui {

// The 28 properties every builtin control follows, in this order.
constexpr std::array<const char*, 28> kCommonProperties = {
    "swallow_event", "swallow_events", "static",       "overflow",       "enable_drag",
    "enable_drop",   "z_index",        "clip",         "enable",         "show",
    "color",         "image",          "mask_image",   "border",         "border_percent",
    "ignore_border", "opacity",        "focus",        "scale",          "rotate",
    "low_level",     "fixsize_border", "render_group", "flip_x",         "flip_y",
    "fix_scale",     "fix_border",     "meta_info_str"};

// Creation and ticks slower than this many milliseconds are reported.
constexpr double kSlowMs = 100;

struct UiData final : host::ControlEvents {
  ~UiData() override {
    if (host) host->listen(nullptr);
  }

  void animation_step(host::Callback callback, double value) override {
    lua_State* L = main;
    lua_rawgeti(L, LUA_REGISTRYINDEX, callbacks);
    lua_rawgeti(L, -1, static_cast<lua_Integer>(callback.handle));
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
      lua_pop(L, 1);
      return;
    }
    lua_pushnumber(L, value);
    guarded_call(L, 1);
  }

  lua_State* main = nullptr;
  host::ControlHost* host = nullptr;
  bool made = false;
  int ui = LUA_NOREF;
  int map = LUA_NOREF;     // id -> created control (root included)
  int id_map = LUA_NOREF;  // id -> every control made by `view`
  int queue = LUA_NOREF;   // controls waiting for the next batch
  int ticks = LUA_NOREF;   // tick callback -> control (weak values)
  int creates = LUA_NOREF; // type name -> create function
  int meta = LUA_NOREF;    // the metatable of control records
  int mt = LUA_NOREF;      // the shared control operations
  int gui = LUA_NOREF;
  int callbacks = LUA_NOREF;  // handle -> function handed to the host
  int binds = LUA_NOREF;      // `bind` of `ui`
  int lists = LUA_NOREF;      // `list` of `ui`
  int root = LUA_NOREF;
  int common_keys = LUA_NOREF;   // the common property names, as Lua texts
  int common_index = LUA_NOREF;  // common property name -> its position
  lua_Integer index = 0;
  std::int64_t calls = 0;
  std::int64_t next_callback = 0;
  std::string flush = "stop";
};

UiData& data(lua_State* L);
host::ControlHost& controls(lua_State* L);
void push_ref(lua_State* L, int ref);

// The record's own text field, or the empty text.
std::string raw_text(lua_State* L, int index, const char* key);
// The text form of a control's id, as the host knows it.
std::string id_of(lua_State* L, int control);
std::int64_t now_ms(lua_State* L);

// The value at `index` for the host; functions become callback handles.
host::ControlValue value_at(lua_State* L, int index);
// Whether the registry (a ref) holds the control under its id.
bool holds(lua_State* L, int registry, int control);
bool is_created(lua_State* L, int control);

// What the created check reads, as stack indices (or upvalue indices of a
// watcher that keeps them): the texts "removed" and "id" and the map of
// created controls.
struct CreatedCheck {
  int removed;
  int id;
  int map;
};
// Pushes the three values of the check, the first at the returned indices.
CreatedCheck push_created_check(lua_State* L);
// Whether the control is created; when it is, its id is pushed as a text
// (the host's form of it) and its view returned, else nothing is pushed.
bool push_created_id(lua_State* L, int control, const CreatedCheck& check, std::string_view& id);

// Host calls through the counting proxy.
void host_set(lua_State* L, std::string_view id, std::string_view property, int value);
void host_show(lua_State* L, std::string_view id, bool visible);

void push_list_copy(lua_State* L, int list);
void append(lua_State* L, int list, int value);
void take_out(lua_State* L, int list, int value);

void make_root(lua_State* L);
// Adding `child` under `control` on the script side.
void attach(lua_State* L, int control, int child);
// The record at `record` becomes a waiting control under the root.
void make_view(lua_State* L, int record);
// Pushes a deep copy of the value at `index`.
void deep_copy(lua_State* L, int index);

void emit_prop_changed(lua_State* L, int control, int property, int value);

}  // namespace framework::ui
