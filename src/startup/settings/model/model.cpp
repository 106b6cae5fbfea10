/*
 * Keeps the settings in two Lua tables held through the state's anchors, the record and the
 * dialog's bind interface, and wraps the host calls the settings need. Each table access pushes
 * the anchored table, works by key and takes the table off the stack again. The typed helpers push
 * one value and hand it to `store` or `show`, so both tables must be anchored before any of them
 * runs. The host wrappers first ask whether the call is offered, and skip it otherwise.
 */
#include "startup/settings/model/model.hpp"

#include <string>

#include "framework/support/logging.hpp"
#include "framework/wx/bridge_values.hpp"
#include "host/script_state.hpp"
#include "lua/stack.hpp"
#include "startup/settings/config/art.hpp"

namespace startup::settings {

namespace {

using Call = host::AppBridge::Call;

host::AppBridge& app(lua_State* L) { return host::ScriptState::of(L).services().app; }

bool offered(lua_State* L, Call call) { return app(L).offers(call); }

void missing(lua_State* L, const char* name) {
  framework::log_line(L, host::Level::info, std::string("二进制不匹配，找不到接口\"") + name + "\"");
}

}  // namespace

Model& model(lua_State* L) { return host::ScriptState::of(L).data<Model>(); }

// `lua_getfield` honours the record's `__index`, which is how a key missing from the record reads
// its default. Removing the table beneath leaves exactly one new value.
void push_value(lua_State* L, const char* key) {
  auto& m = model(L);
  m.anchors.push(L, m.record);
  lua_getfield(L, -1, key);
  lua_remove(L, -2);
}

bool flag(lua_State* L, const char* key) {
  push_value(L, key);
  const bool on = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return on;
}

double number(lua_State* L, const char* key) {
  push_value(L, key);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

void store(lua_State* L, const char* key) {
  auto& m = model(L);
  m.anchors.push(L, m.record);
  // `lua_setfield` wants the value on top and the table below it, so [value, record] becomes
  // [record, value]. The record's metatable sets only `__index`, so the write lands in the record
  // itself.
  lua_insert(L, -2);
  lua_setfield(L, -2, key);
  lua_pop(L, 1);
}

void store_flag(lua_State* L, const char* key, bool on) {
  lua_pushboolean(L, on);
  store(L, key);
}

void store_number(lua_State* L, const char* key, double value) {
  lua::push_number(L, value);
  store(L, key);
}

void show(lua_State* L, const char* key) {
  auto& m = model(L);
  m.anchors.push(L, m.bind);
  lua_insert(L, -2);
  lua_setfield(L, -2, key);
  lua_pop(L, 1);
}

void show_flag(lua_State* L, const char* key, bool on) {
  lua_pushboolean(L, on);
  show(L, key);
}

void show_number(lua_State* L, const char* key, double value) {
  lua::push_number(L, value);
  show(L, key);
}

void show_text(lua_State* L, const char* key, const char* text) {
  lua_pushstring(L, text);
  show(L, key);
}

void mark(lua_State* L, const char* key, bool chosen) {
  show_text(L, key, chosen ? art::BUTTON_SELECTED_IMAGE : art::BUTTON_NO_SELECTED_IMAGE);
}

void push_shown(lua_State* L, const char* key) {
  auto& m = model(L);
  m.anchors.push(L, m.bind);
  lua_getfield(L, -1, key);
  lua_remove(L, -2);
}

void broadcast(lua_State* L, const char* name, int count) {
  lua_pushstring(L, name);
  // The name goes beneath its values to become the first array element: with two values, [a, b,
  // name] turns into [name, a, b].
  lua_insert(L, -count - 1);
  framework::push_json_array(L, count + 1);
  app(L).broadcast(lua::to_view(L, -1));
  // Popped only after the call, because the view points into the Lua string on the stack.
  lua_pop(L, 1);
}

std::optional<host::Resolution> desktop_size(lua_State* L) {
  if (!offered(L, Call::desktop_resolution)) {
    missing(L, "get_desktop_resolution");
    return std::nullopt;
  }
  return app(L).desktop_resolution();
}

void raise_window(lua_State* L) {
  if (!offered(L, Call::raise_window)) return missing(L, "raise_window");
  app(L).raise_window();
}

void place_window(lua_State* L, int x, int y) {
  if (!offered(L, Call::set_window_position)) return missing(L, "set_window_position");
  app(L).set_window_position(x, y);
}

// A host without the query counts as windowed.
bool host_fullscreen(lua_State* L) { return offered(L, Call::is_fullscreen) && app(L).is_fullscreen(); }

void set_screen_size(lua_State* L, int width, int height, bool fullscreen) {
  if (offered(L, Call::set_screen_size)) app(L).set_screen_size(width, height, fullscreen);
}

void set_volume(lua_State* L, const char* sound_class, double volume) {
  if (offered(L, Call::set_volume)) app(L).set_volume(sound_class, volume);
}

void set_frame_cap(lua_State* L, int frames) {
  if (offered(L, Call::set_frame_cap)) app(L).set_frame_cap(frames);
}

void set_particle_level(lua_State* L, int level) {
  if (offered(L, Call::set_particle_level)) app(L).set_particle_level(level);
}

}  // namespace startup::settings
