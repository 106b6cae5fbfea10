// What the control tree's files share: the per-state data (registries held
// through anchors, the listener of the control host) and the reading of
// control records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "framework/guard/guarded_table.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "host/controls.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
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

// A fixed list of property names held as Lua texts for the life of the
// state: `keys` lists them in order, `index` maps each to its position.
struct PropertyNames {
  int keys = 0;
  int index = 0;
  size_t size = 0;
};

struct UiData final : host::ControlEvents {
  ~UiData() override {
    if (host) host->listen(nullptr);
  }

  void animation_step(host::Callback callback, double value) override {
    lua_State* L = main;
    anchors.push(L, callbacks);
    lua_rawgeti(L, -1, static_cast<lua_Integer>(callback.handle));
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
      lua_pop(L, 1);
      return;
    }
    lua_pushnumber(L, value);
    guarded_call(L, 1);
  }

  // The host will not call the function again: it may be collected.
  void release(host::Callback callback) override {
    if (callbacks == 0 || !lua_checkstack(main, 3)) return;
    anchors.push(main, callbacks);
    lua_pushnil(main);
    lua_rawseti(main, -2, static_cast<lua_Integer>(callback.handle));
    lua_pop(main, 1);
  }

  lua_State* main = nullptr;
  host::ControlHost* host = nullptr;
  lua::Anchors anchors;  // every Lua value below, by slot (0 until made)
  bool made = false;
  int ui = 0;
  int map = 0;     // id -> created control (root included)
  int id_map = 0;  // id -> every control made by `view`
  int queue = 0;   // controls waiting for the next batch
  int ticks = 0;   // tick callback -> control (weak values)
  int creates = 0; // type name -> create function
  int meta = 0;    // the metatable of control records
  int mt = 0;      // the shared control operations
  int gui = 0;
  int callbacks = 0;  // handle -> function handed to the host
  int binds = 0;      // `bind` of `ui`
  int lists = 0;      // `list` of `ui`
  int old_controls = 0;  // `p_ui` of `base`, once the older control set loaded
  int root = 0;
  int common_keys = 0;   // the common property names, as Lua texts
  int common_index = 0;  // common property name -> its position
  std::map<const void*, PropertyNames> property_sets;  // by the list's address
  lua_Integer index = 0;
  std::int64_t calls = 0;
  std::int64_t next_callback = 0;
  std::string flush = "stop";
};

UiData& data(lua_State* L);
host::ControlHost& controls(lua_State* L);
// Pushes the value the control tree holds in `slot`.
void push_ref(lua_State* L, int slot);
// Holds the value on top for the life of the state and pops it; returns its slot.
int keep(lua_State* L);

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

}  // namespace framework::ui
