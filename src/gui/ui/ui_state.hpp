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
#include <utility>
#include <vector>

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

// The fields of control records that creation, the UI tick and removal
// read and write on every control, held as Lua texts for the life of the
// state (pushing a held text costs a fraction of pushing a C text).
enum class Key : int {
  id,
  parent,
  child,
  removed,
  type,
  name,
  event,
  layout,
  transition,
  visible,  // "_visible"
  not_ui,   // "__not_ui"
  metadata, // "__metadata"
  bind,
  on_remove,
  flush,    // "_flush"
  array,
  component_node,  // "__component_node"
  on_created,      // "__on_created"
  event_subscribe,
  mouse_enter,     // "_mouse_enter"
  ui_type,         // "__ui_type"
  font,
  r_width,
  r_height,
  is_static,       // "static"
  enable,
  enable_scroll,
  imgui_slot,
  use_outer,       // "_use_outer"
  count
};
inline constexpr std::array<const char*, static_cast<size_t>(Key::count)> kKeyTexts = {
    "id",    "parent",   "child",      "removed",   "type",           "name",          "event",
    "layout", "transition", "_visible", "__not_ui", "__metadata",     "bind",          "on_remove",
    "_flush", "array",    "__component_node", "__on_created", "event_subscribe", "_mouse_enter",
    "__ui_type", "font", "r_width", "r_height", "static", "enable", "enable_scroll", "imgui_slot",
    "_use_outer"};

// The template keys the walk reads after a built-in create function; the
// key walk of a built-in's template tells which it holds (bit i for the
// i-th), so the walk looks up only those.
inline constexpr std::array<Key, 7> kWalkKeys = {Key::event,          Key::layout,     Key::transition, Key::metadata,
                                                 Key::component_node, Key::imgui_slot, Key::array};
constexpr std::uint32_t walk_bit(Key key) {
  for (size_t i = 0; i < kWalkKeys.size(); ++i) {
    if (kWalkKeys[i] == key) return 1u << i;
  }
  return 0;
}

// A fixed list of property names held as Lua texts for the life of the
// state: `keys` lists them in order, `index` maps each to its position.
struct PropertyNames {
  int keys = 0;
  int index = 0;
  size_t size = 0;
};

// The positions of a fixed list's texts by the address Lua holds each at:
// short texts are held once per state, so a key read from a record is the
// same pointer as the list's text. The list's texts must stay held.
class TextPositions {
 public:
  // `position` from 1; at most kMost texts.
  void add(const char* text, std::uint8_t position);
  // The text's position, 0 when it is none of the list's.
  std::uint8_t find(const char* text) const {
    for (size_t i = slot_of(text);; i = (i + 1) % kSlots) {
      if (texts_[i] == text) return positions_[i];
      if (texts_[i] == nullptr) return 0;
    }
  }
  static constexpr size_t kMost = 96;

 private:
  static constexpr size_t kSlots = 256;  // under 40% full: short probes
  static size_t slot_of(const char* text) {
    return static_cast<size_t>((reinterpret_cast<std::uintptr_t>(text) >> 3) * 0x9E3779B97F4A7C15ull >> 56);
  }
  std::array<const char*, kSlots> texts_{};
  std::array<std::uint8_t, kSlots> positions_{};
  size_t count_ = 0;
};

// A built-in type's list of names (`builtin_names`).
struct BuiltinNames {
  PropertyNames names;
  size_t own = 0;             // how many are the type's own
  TextPositions positions;    // the names' and the walk's keys' positions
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
  std::map<const void*, PropertyNames> property_sets;
  // Each built-in type's own names followed by the common names, by the
  // own list's address.
  std::map<const void*, BuiltinNames> builtin_sets;
  // The built-in create function, and whether the template walk calls it
  // straight (set before each call, cleared by the built-in as it starts).
  lua_CFunction builtin_create = nullptr;
  bool direct_call = false;
  // The record whose common properties its built-in create function wrote
  // already: the walk's common part leaves them (cleared as it reads it).
  const void* common_written = nullptr;
  // Which of the walk's own template keys (`kWalkKeys`) that record's
  // template holds, found by the same walk of its keys.
  std::uint32_t written_keys = 0;
  // Whether that record becomes static: it holds none of static, enable,
  // enable_scroll and event, and is no viewport.
  bool written_static = false;
  // Each key's registry reference, and its text as Lua holds it: short
  // texts are held once per state, so a key read from a record is the same
  // pointer.
  std::array<int, static_cast<size_t>(Key::count)> keys{};
  std::array<const char*, static_cast<size_t>(Key::count)> key_texts{};  // by the list's address
  // The texts of the record fields that stay on the script side (the UI
  // tick's lookup).
  TextPositions script_fields;
  // The UI tick's creation records, kept emptied between ticks so their
  // storage serves the next batch (at most 512 of them are kept).
  std::vector<host::ControlRecord> batch;
  lua_Integer index = 0;
  std::int64_t calls = 0;
  std::int64_t next_callback = 0;
  std::string flush = "stop";
};

inline UiData& data(lua_State* L) { return host::ScriptState::of(L).data<UiData>(); }
host::ControlHost& controls(lua_State* L);
// Pushes the value the control tree holds in `slot`.
void push_ref(lua_State* L, int slot);
// Holds the value on top for the life of the state and pops it; returns its slot.
int keep(lua_State* L);

// Pushes the held text of `key` (`ui` is the state's data, or of the state
// whose keys are made already).
void push_key(lua_State* L, Key key);
inline void push_key(lua_State* L, const UiData& ui, Key key) {
  if (ui.keys[0] == 0) return push_key(L, key);
  lua_rawgeti(L, LUA_REGISTRYINDEX, ui.keys[static_cast<size_t>(key)]);
}
// The record's own field under `key`, pushed; returns its type. Raises when
// `record` is not a table.
[[noreturn]] void record_expected(lua_State* L, int record, Key key);
inline int push_field(lua_State* L, int record, Key key) {
  record = lua_absindex(L, record);
  if (lua_type(L, record) != LUA_TTABLE) record_expected(L, record, key);
  push_key(L, data(L), key);
  return lua_rawget(L, record);
}
// Whether the record's own field under `key` is set (neither nil nor false).
bool field_flag(lua_State* L, int record, Key key);
// Sets the record's own field under `key` to the value on top; pops it.
void set_field(lua_State* L, int record, Key key);
// The record's own text field, or the empty text.
std::string raw_text(lua_State* L, int index, const char* key);
// The text form of a control's id, as the host knows it.
std::string id_of(lua_State* L, int control);
// Writes the control's id into `id` as `id_of` gives it, reusing its
// storage; false when the id is neither text nor nil, whose `__tostring`
// may have run a script.
bool read_id(lua_State* L, int control, std::string& id);
// The same with the held text "id" at the absolute stack index `key`, for
// the table at the absolute index `control`.
bool read_id(lua_State* L, int control, int key, std::string& id);
std::int64_t now_ms(lua_State* L);

// The value at `index` for the host; functions become callback handles.
host::ControlValue value_at(lua_State* L, int index);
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
