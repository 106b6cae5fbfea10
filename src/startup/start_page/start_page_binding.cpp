// The page model is one Lua table of this state, filled with the key
// table's defaults when the module loads; the live page (its root and bind
// interface) is replaced at every build, and each build writes the whole
// model into the new bind interface.
#include "startup/start_page/start_page_binding.hpp"

#include <variant>

#include "controls/module_names.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "framework/support/templates.hpp"
#include "gui/scale/scale_binding.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/start_page/page_parts.hpp"

namespace startup {

namespace {

namespace sp = start_page;
namespace tp = framework::templates;

constexpr char kModuleKey = 0;
constexpr const char* kPageName = "启动页";

struct StartPage {
  lua::Anchors anchors;
  int model = 0;  // the page model
  int root = 0;   // the live page's root control
  int bind = 0;   // and its bind interface
  sp::Look look;
};

StartPage& page_of(lua_State* L) { return host::ScriptState::of(L).data<StartPage>(); }

void push_default(lua_State* L, const page::Default& value) {
  if (const auto* on = std::get_if<bool>(&value)) lua_pushboolean(L, *on);
  else if (const auto* text = std::get_if<const char*>(&value)) lua_pushstring(L, *text);
  else if (const auto* n = std::get_if<double>(&value)) lua_pushnumber(L, *n);
  else lua_pushnil(L);
}

void make_model(lua_State* L) {
  auto& s = page_of(L);
  const auto keys = page::keys();
  lua_createtable(L, 0, static_cast<int>(keys.size()));
  for (const auto& key : keys) {
    push_default(L, key.value);
    lua_setfield(L, -2, key.name);
  }
  s.model = s.anchors.hold(L, -1);
  lua_pop(L, 1);
}

// The screen mode from the screen's own resolution, and the scale's
// reference for it.
void take_mode(lua_State* L) {
  auto& s = page_of(L);
  const auto size = host::ScriptState::of(L).services().screen.resolution();
  s.look.mode = page::mode_of(size.width, size.height);
  const auto reference = page::reference_of(s.look.mode);
  framework::scale::set_reference(L, reference.width, reference.height);
  s.look.scale = framework::scale::current(L);
}

// Removes the live page, creates the template of the current mode under
// "启动页" and writes the whole model into the new bind interface.
void build(lua_State* L) {
  auto& s = page_of(L);
  auto& state = host::ScriptState::of(L);
  if (s.root != 0) {
    s.anchors.push(L, s.root);
    if (lua_istable(L, -1)) framework::call_method(L, lua_gettop(L), "remove", 0);
    lua_pop(L, 1);
  }
  state.load_module(L, controls::module_names::entry);
  const int library = lua_gettop(L);
  state.load_module(L, framework::module_names::ui);
  const int ui = lua_gettop(L);
  sp::push_page_template(L, s.look, library);
  tp::create(L, ui, kPageName, 0);
  s.anchors.set(L, s.root, -2);
  s.anchors.set(L, s.bind, -1);
  const int bind = lua_gettop(L);
  if (lua_istable(L, bind)) {
    s.anchors.push(L, s.model);
    const int model = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, model) != 0) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_settable(L, bind);
    }
    lua_pop(L, 1);
  }
  lua_settop(L, library - 1);
}

// "画面-分辨率变化": the event's size is not used; the screen's own is.
int on_resolution_changed(lua_State* L) {
  take_mode(L);
  build(L);
  return 0;
}

// ---- the module's members ----------------------------------------------------

const luaL_Reg kMembers[] = {{"SetBind", lua::fn<sp::SetBind>},
                             {"GetBind", lua::fn<sp::GetBind>},
                             {"CreateAndGetReconnectPanel", lua::fn<sp::CreateAndGetReconnectPanel>},
                             {nullptr, nullptr}};

}  // namespace

namespace start_page {

void set_bind(lua_State* L, std::string_view key, int value) {
  value = lua_absindex(L, value);
  auto& s = page_of(L);
  if (s.model == 0) lua::raise(L, "the start page is not loaded");
  s.anchors.push(L, s.model);
  lua::push(L, key);
  lua_pushvalue(L, value);
  lua_settable(L, -3);
  lua_pop(L, 1);
  s.anchors.push(L, s.bind);
  if (lua_istable(L, -1)) {
    lua::push(L, key);
    lua_pushvalue(L, value);
    lua_settable(L, -3);
  }
  lua_pop(L, 1);
}

void push_bind(lua_State* L, std::string_view key) {
  auto& s = page_of(L);
  if (s.model == 0) lua::raise(L, "the start page is not loaded");
  s.anchors.push(L, s.model);
  lua::push(L, key);
  lua_gettable(L, -2);
  lua_remove(L, -2);
}

// SetBind (key, value)
int SetBind(lua_State* L) {
  const std::string key(lua::check_view(L, 1));
  lua_settop(L, 2);
  set_bind(L, key, 2);
  return 0;
}

// GetBind (key) -> the model's value
int GetBind(lua_State* L) {
  const std::string key(lua::check_view(L, 1));
  push_bind(L, key);
  return 1;
}

}  // namespace start_page

int open_start_page(lua_State* L) {
  if (framework::push_kept(L, &kModuleKey)) return 1;
  auto& s = page_of(L);
  auto& services = host::ScriptState::of(L).services();
  s.look.store_only = !framework::platform_is(L, "is_win") && services.args.has("game");
  s.look.no_logo = services.args.has("game");
  make_model(L);
  take_mode(L);
  build(L);
  lua::push<on_resolution_changed>(L);
  framework::events::on_game_event(L, "画面-分辨率变化");

  lua_createtable(L, 0, 4);
  luaL_setfuncs(L, kMembers, 0);
  sp::push_progress_bind(L);
  lua_setfield(L, -2, "ProgressBind");
  framework::keep(L, &kModuleKey);
  return 1;
}

}  // namespace startup
