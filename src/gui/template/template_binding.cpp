// The built-in control types: one create function per type, each a module
// "Res/script/common/base/template/<type>", and "base.template", which
// registers them all on `ui`.
#include "gui/template/template_binding.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "framework/module_names.hpp"
#include "framework/reload/hot_reload_binding.hpp"
#include "framework/same_module.hpp"
#include "framework/support/records.hpp"
#include "gui/bind/bind_binding.hpp"
#include "gui/event/event_binding.hpp"
#include "gui/metadata/metadata_binding.hpp"
#include "gui/template/control_types.hpp"
#include "gui/ui/control_records.hpp"
#include "gui/ui/deep_copy.hpp"
#include "gui/ui/gui_proxy.hpp"
#include "gui/ui/ui_binding.hpp"
#include "gui/ui/ui_state.hpp"
#include "gui/ui/ui_tree.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

using gui::templates::ControlType;
using gui::templates::Special;

constexpr std::string_view kTypePrefix = "Res/script/common/base/template/";

// ---- record properties ------------------------------------------------------

// The value of a record-property watcher: called with (level, value) when
// the whole record is bound to one path, or (level, entry, ..., value).
// Leaves the entry key at `key` (0 for the whole record).
int watcher_entry(lua_State* L, int& key) {
  const int value = lua_gettop(L);
  key = value >= 3 ? 2 : 0;
  return value;
}

// The font of a label or an input. Upvalue: the control.
int font_watcher(lua_State* L) {
  int key = 0;
  const int value = watcher_entry(L, key);
  const int control = lua_upvalueindex(1);
  if (key == 0) return 0;
  if (push_raw(L, control, "font") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    set_raw(L, control, "font");
  }
  const int font = lua_gettop(L);
  lua_pushvalue(L, key);
  lua_rawget(L, font);
  if (ui::deep_equal(L, -1, value)) return 0;
  lua_pop(L, 1);
  lua_pushvalue(L, key);
  lua_pushvalue(L, value);
  lua_rawset(L, font);
  if (!ui::is_created(L, control)) return 0;
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, key);
  const bool size = lua_type(L, key) == LUA_TSTRING && lua::to_view(L, key) == "size";
  if (size && lua_type(L, value) == LUA_TNUMBER) {
    const double sent = gui::templates::host_font_size(lua_tonumber(L, value));
    if (std::fabs(sent) < 9007199254740992.0) {
      lua_pushinteger(L, static_cast<lua_Integer>(sent));
    } else {
      lua_pushnumber(L, sent);
    }
  } else {
    lua_pushvalue(L, value);
  }
  lua_rawset(L, -3);
  ui::host_set(L, ui::id_of(L, control), "font", lua_gettop(L));
  return 0;
}

// A scene's record property, sent entry by entry at once. Upvalues: the
// control, the property name.
int scene_record_watcher(lua_State* L) {
  int key = 0;
  const int value = watcher_entry(L, key);
  if (key == 0) return 0;
  const int control = lua_upvalueindex(1);
  const char* field = lua_tostring(L, lua_upvalueindex(2));
  if (std::string_view(field) == "buff") {
    ui::deep_copy(L, value);
    lua_replace(L, value);
  }
  if (push_raw(L, control, field) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    set_raw(L, control, field);
  }
  lua_pushvalue(L, key);
  lua_pushvalue(L, value);
  lua_rawset(L, -3);
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, key);
  lua_pushvalue(L, value);
  lua_rawset(L, -3);
  ui::host_set(L, ui::id_of(L, control), field, lua_gettop(L));
  return 0;
}

// The record's deep copy of the template's `field`, when it has one.
void copy_record(lua_State* L, int control, int node, const char* field) {
  if (lua_getfield(L, node, field) == LUA_TTABLE) {
    ui::deep_copy(L, -1);
    lua_remove(L, -2);
  }
  set_raw(L, control, field);
}

// Whether the template binds `field` (a watcher for it would never run
// otherwise).
bool binds_field(lua_State* L, int node, const char* field) {
  const int top = lua_gettop(L);
  const bool bound = lua_getfield(L, node, "bind") == LUA_TTABLE && lua_getfield(L, -1, field) != LUA_TNIL;
  lua_settop(L, top);
  return bound;
}

// `unbound`: the template is known to bind nothing.
void follow_font(lua_State* L, int control, int node, int store, bool unbound) {
  ui::push_key(L, ui::data(L), ui::Key::font);
  lua_pushvalue(L, -1);
  if (lua_gettable(L, node) == LUA_TTABLE) {
    ui::deep_copy(L, -1);
    lua_remove(L, -2);
  } else {
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);  // room for the default size
  }
  if (push_raw(L, -1, "size") == LUA_TNIL) {
    lua_pushinteger(L, gui::templates::kDefaultFontSize);
    set_raw(L, -3, "size");
  }
  lua_pop(L, 1);
  lua_rawset(L, control);
  if (unbound || !binds_field(L, node, "font")) return;
  lua_pushvalue(L, control);
  lua::push<font_watcher>(L, 1);
  binds::watch(L, store, "font");
}

void follow_scene_records(lua_State* L, int control, int node, int store) {
  lua_getfield(L, node, "independent");
  set_raw(L, control, "independent");
  for (const auto field : gui::templates::scene_records()) {
    const std::string name(field);
    copy_record(L, control, node, name.c_str());
    if (!binds_field(L, node, name.c_str())) continue;
    lua_pushvalue(L, control);
    lua::push(L, field);
    lua::push<scene_record_watcher>(L, 2);
    binds::watch(L, store, name.c_str());
  }
}

// ---- label metadata -----------------------------------------------------

// The texts of a label's metadata, held by the state.
constexpr std::array<std::string_view, 12> kMetadataTexts = {
    "category", "label", "text", "文本", "advance", "type", "input", "input_type", "string", "placeholder", "请输入",
    "editable_prop"};
enum MetadataText { kCategory = 1, kLabel, kText, kTextName, kAdvance, kType, kInput, kInputType, kString,
                    kPlaceholder, kPrompt, kEditableProp };

void set_label_metadata(lua_State* L, int node) {
  node = lua_absindex(L, node);
  ui::push_ref(L, ui::property_names(L, kMetadataTexts).keys);
  const int texts = lua_gettop(L);
  // The record on top gets the held text `key` -> the held text `value`.
  const auto put = [L, texts](int key, int value) {
    lua_rawgeti(L, texts, key);
    lua_rawgeti(L, texts, value);
    lua_rawset(L, -3);
  };
  lua_createtable(L, 0, 1);        // __metadata
  lua_rawgeti(L, texts, kEditableProp);
  lua_createtable(L, 1, 0);        // editable_prop
  lua_createtable(L, 0, 1);        // {text = ...}
  lua_rawgeti(L, texts, kText);
  lua_createtable(L, 0, 1);        // {[kSelf] = ...}
  metadata::push_self_key(L);
  lua_createtable(L, 0, 6);
  put(kCategory, kLabel);
  put(kText, kTextName);
  lua_rawgeti(L, texts, kAdvance);
  lua_pushboolean(L, 0);
  lua_rawset(L, -3);
  put(kType, kInput);
  put(kInputType, kString);
  put(kPlaceholder, kPrompt);
  lua_rawset(L, -3);   // [kSelf]
  lua_rawset(L, -3);   // text
  lua_rawseti(L, -2, 1);
  lua_rawset(L, -3);   // editable_prop
  lua_setfield(L, node, "__metadata");
  lua_settop(L, texts - 1);
}

// ---- panel rows ---------------------------------------------------------

// The rows' finish: puts back the row paths the setter replaced. Stack:
// ... replaced path, replaced enclosing path, the store.
int rows_finish(lua_State* L, int /*status*/, lua_KContext ctx) {
  const int base = static_cast<int>(ctx);
  binds::switch_state(L, base + 2, base, base + 1);
  lua_settop(L, base - 1);
  return 0;
}

// The row setter, `__set_array` of a repeated panel. Upvalues: 1 the
// control, 2 the template, 3 the store, 4 and 5 the row paths the panel was
// made with. Called with the row count (the watcher's form passes the
// bind level first).
int set_rows(lua_State* L) {
  const int count = lua_gettop(L);
  binds::switch_state(L, lua_upvalueindex(3), lua_upvalueindex(4), lua_upvalueindex(5));
  const int base = count + 1;
  lua_pushvalue(L, lua_upvalueindex(3));
  lua_pushcfunction(L, lua::fn<ui::ui_set_array>);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, count);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushvalue(L, lua_upvalueindex(3));
  return lua::call<rows_finish>(L, 4, 0, base);
}

// A panel made without `array` never gets rows: it needs no row setter.
void follow_rows(lua_State* L, int control, int node, int store) {
  lua_getfield(L, node, "array");
  const bool repeated = !lua_isnil(L, -1);
  set_raw(L, control, "array");
  if (!repeated) return;
  lua_pushvalue(L, control);
  lua_pushvalue(L, node);
  lua_pushvalue(L, store);
  binds::push_state(L, store);
  lua::push<set_rows>(L, 5);
  lua_pushvalue(L, -1);
  set_raw(L, control, "__set_array");
  binds::watch(L, store, "array");
}

// ---- progress ---------------------------------------------------------------

// Upvalue: the step.
int round_progress(lua_State* L) {
  if (lua_type(L, 1) != LUA_TNUMBER) {
    lua_settop(L, 1);
    return 1;
  }
  lua_pushnumber(L, gui::templates::round_progress(lua_tonumber(L, 1), lua_tonumber(L, lua_upvalueindex(1))));
  return 1;
}

// ---- the slider's listener ------------------------------------------------

bool holds_listener(lua_State* L, int node) {
  for (lua_Integer i = 1;; ++i) {
    if (lua_geti(L, node, i) == LUA_TNIL) {
      lua_pop(L, 1);
      return false;
    }
    bool listener = false;
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "__ui_type");
      lua_getfield(L, -2, "name");
      listener = lua_type(L, -2) == LUA_TSTRING && lua::to_view(L, -2) == gui::templates::kListenerType &&
                 lua_type(L, -1) == LUA_TSTRING && lua::to_view(L, -1) == gui::templates::kListenerName;
      lua_pop(L, 2);
    }
    lua_pop(L, 1);
    if (listener) return true;
  }
}

void add_listener(lua_State* L, int node) {
  if (holds_listener(L, node)) return;
  lua_createtable(L, 0, 3);
  lua::push(L, gui::templates::kListenerType);
  lua_setfield(L, -2, "__ui_type");
  lua::push(L, gui::templates::kListenerName);
  lua_setfield(L, -2, "name");
  lua_createtable(L, 0, 2);
  lua_pushinteger(L, 1);
  lua_setfield(L, -2, "grow_width");
  lua_pushinteger(L, 1);
  lua_setfield(L, -2, "grow_height");
  lua_setfield(L, -2, "layout");
  lua_seti(L, node, static_cast<lua_Integer>(luaL_len(L, node)) + 1);
}

// ---- the create function ----------------------------------------------------

// The position of a common property name in the common list.
constexpr size_t common_at(std::string_view name) {
  size_t i = 0;
  while (i < ui::kCommonProperties.size() && name != ui::kCommonProperties[i]) ++i;
  return i;
}
constexpr size_t kStaticAt = common_at("static");
constexpr size_t kEnableAt = common_at("enable");
static_assert(kStaticAt < ui::kCommonProperties.size() && kEnableAt < ui::kCommonProperties.size());

constexpr std::array<const char*, 3> kInputEvents = {"on_focus", "on_focus_lose", "on_input"};

// The create function's upvalue past the type's position and name: its
// own and the common property names (the list `builtin_names` made; nil
// when they overlap).
constexpr int kNameKeys = lua_upvalueindex(3);

// The fields a record of the type holds after its create function and the
// walk's common part, from the key walk of its plain template: type, id,
// child, parent, `static`, the name when there is one, each name and walk
// key the template gives, and what the type adds of its own; and room for
// the `removed` mark its removal writes (a count one too high costs room,
// one too low a second allocation).
int record_size(const ControlType& type, const ui::GivenNames& given, size_t all, bool named) {
  int fields = 6 + (named ? 1 : 0);
  for (size_t i = 0; i < all; ++i) fields += given.given[i] ? 1 : 0;
  constexpr std::uint32_t kCopied = ui::walk_bit(ui::Key::event) | ui::walk_bit(ui::Key::layout) |
                                    ui::walk_bit(ui::Key::transition) | ui::walk_bit(ui::Key::metadata);
  fields += std::popcount(given.walk_keys & kCopied);
  switch (type.special) {
    case Special::input:  // font, event_subscribe
      return fields + 2;
    case Special::label:  // font, and __metadata unless the template held it
      return fields + 1 + ((given.walk_keys & ui::walk_bit(ui::Key::metadata)) == 0 ? 1 : 0);
    case Special::panel:  // array, __set_array
      return fields + ((given.walk_keys & ui::walk_bit(ui::Key::array)) != 0 ? 2 : 0);
    case Special::scene:  // independent and the scene's records
      return fields + 1 + static_cast<int>(gui::templates::scene_records().size());
    default:
      return fields;
  }
}

// create(template, store, parent) -> control. Upvalues: the type's position
// in the type table, its name, and the names above.
int create_control(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 3);
  const auto types = gui::templates::all_types();
  const ControlType& type = types[static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(1)))];
  constexpr int node = 1, store = 2;
  auto& ui = ui::data(L);
  // Called straight from the template walk, and from a template that no
  // watcher follows, the record's own and common properties are copied
  // in one walk of the template's keys.
  const bool direct = std::exchange(ui.direct_call, false);
  const size_t own = type.own.size();
  const ui::TextPositions* positions = direct ? ui::builtin_positions(L, type.own) : nullptr;
  const size_t all = positions != nullptr && lua_istable(L, kNameKeys) ? own + ui::kCommonProperties.size() : 0;
  ui::GivenNames given;
  const bool marked = all != 0 && ui::mark_given(L, node, *positions, all, given);
  constexpr int keys = kNameKeys;
  constexpr int name = 4, id = 5;
  for (const ui::Key key : {ui::Key::name, ui::Key::id}) {
    ui::push_key(L, ui, key);
    lua_gettable(L, node);
  }
  // One allocation of the fields' part, sized for what the record will
  // hold; a record whose template the key walk did not see gets room for
  // what most hold.
  lua_createtable(L, 0, marked ? record_size(type, given, all, !lua_isnil(L, name)) : 16);
  const int control = lua_gettop(L);
  ui::push_key(L, ui, ui::Key::type);
  lua_pushvalue(L, lua_upvalueindex(2));  // the type's name
  lua_rawset(L, control);
  for (const ui::Key key : {ui::Key::name, ui::Key::id}) {
    ui::push_key(L, ui, key);
    lua_pushvalue(L, key == ui::Key::name ? name : id);
    lua_rawset(L, control);
  }
  ui::make_new_view(L, control, name, id);
  lua_settop(L, control);

  if (type.special == Special::scene) follow_scene_records(L, control, node, store);
  if (marked) {
    ui::write_given(L, control, node, keys, given, 0, own);
  } else {
    // A bound progress is rounded to its step.
    size_t format_at = static_cast<size_t>(-1);
    int format = 0;
    if (type.special == Special::progress) {
      const auto at = std::find(type.own.begin(), type.own.end(), std::string_view("progress"));
      format_at = static_cast<size_t>(at - type.own.begin());
      lua_getfield(L, node, "step");
      if (lua_type(L, -1) != LUA_TNUMBER) {
        lua_pop(L, 1);
        lua_pushnumber(L, gui::templates::kDefaultProgressStep);
      }
      lua::push<round_progress>(L, 1);
      format = lua_gettop(L);
    }
    ui::watch_properties(L, control, node, store, ui::property_names(L, type.own), format_at, format);
  }
  lua_settop(L, control);
  switch (type.special) {
    case Special::input:
      follow_font(L, control, node, store, marked);
      // The control events keep `focus` and `text` current and announce
      // focus changes, handlers or not.
      events::subscribe_new(L, control, kInputEvents);
      break;
    case Special::label:
      follow_font(L, control, node, store, marked);
      set_label_metadata(L, node);
      given.walk_keys |= ui::walk_bit(ui::Key::metadata);
      break;
    case Special::panel:
      follow_rows(L, control, node, store);
      break;
    case Special::slider:
      add_listener(L, node);
      break;
    default:
      break;
  }
  if (marked) {
    ui::write_given(L, control, node, keys, given, own, all);
    ui.common_written = lua_topointer(L, control);
    ui.written_keys = given.walk_keys;
    // The record holds what its template gives of these (the key walk
    // found them), and an event only from the template.
    const auto scroll = std::find(type.own.begin(), type.own.end(), std::string_view("enable_scroll"));
    ui.written_static = !given.given[own + kStaticAt] && !given.given[own + kEnableAt] &&
                        (scroll == type.own.end() || !given.given[static_cast<size_t>(scroll - type.own.begin())]) &&
                        (given.walk_keys & ui::walk_bit(ui::Key::event)) == 0 && type.name != "viewport";
  }
  lua_settop(L, control);
  return 1;
}

void push_create_function(lua_State* L, const ControlType& type) {
  ui::data(L).builtin_create = lua::fn<create_control>;
  lua_pushinteger(L, static_cast<lua_Integer>(&type - gui::templates::all_types().data()));
  lua::push(L, type.name);
  size_t own = 0;
  const ui::PropertyNames all = ui::builtin_names(L, type.own, own);
  if (all.size != 0) {
    ui::push_ref(L, all.keys);
  } else {
    lua_pushnil(L);
  }
  lua::push<create_control>(L, 3);
}

bool game_state(lua_State* L) { return host::ScriptState::of(L).info().kind == host::StateKind::game; }

}  // namespace

int open_template_type(lua_State* L) {
  std::string_view name = lua::check_view(L, 1);
  if (name.starts_with(kTypePrefix)) name.remove_prefix(kTypePrefix.size());
  const ControlType* type = gui::templates::find_type(name);
  if (type == nullptr || (type->name == "webview" && game_state(L))) {
    lua::raise(L, "no control type named " + std::string(lua::to_view(L, 1)));
  }
  push_create_function(L, *type);
  return 1;
}

int open_templates(lua_State* L) {
  host::ScriptState::of(L).load(L, module_names::ui);
  ui::push_ref(L, ui::data(L).ui);
  const int table = lua_gettop(L);
  for (const ControlType* type : gui::templates::registered_types(game_state(L))) {
    const std::string name(type->name);
    include(L, std::string(kTypePrefix) + name);
    // Loaded once per state and again by hot reload, which brings the
    // types' new create functions: this registration replaces.
    lua_pushcfunction(L, lua::fn<ui::reregister_type>);
    lua_insert(L, -2);
    lua::push(L, name);
    lua_call(L, 2, 1);
    lua_setfield(L, table, name.c_str());
  }
  lua_settop(L, table);
  return 1;
}

void register_template_modules(host::ModuleRegistry& registry) {
  namespace names = module_names;
  registry.add(names::templates, lua::fn<open_templates>);
  registry.add(names::templates_init, lua::fn<same_module<&names::templates>>);
  for (const auto& type : gui::templates::all_types()) {
    registry.add(std::string(kTypePrefix) + std::string(type.name), lua::fn<open_template_type>);
  }
}

}  // namespace framework
