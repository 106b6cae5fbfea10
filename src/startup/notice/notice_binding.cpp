// A notice writes the info label's flag and text through the page model
// and hides the label again 800 ms later; an earlier notice's timer is not
// cancelled, so it may cut a later notice short.
#include "startup/notice/notice_binding.hpp"

#include "framework/timer/timer_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "startup/module_names.hpp"
#include "startup/start_page/page_parts.hpp"

namespace startup {

namespace {

constexpr double kShownMs = 800;

int hide_notice(lua_State* L) {
  lua_pushboolean(L, 0);
  start_page::set_bind(L, "error_show", -1);
  return 0;
}

}  // namespace

int show_notice(lua_State* L) {
  lua_settop(L, 1);
  host::ScriptState::of(L).load(L, module_names::start_page);
  lua_pushboolean(L, 1);
  start_page::set_bind(L, "error_show", -1);
  lua_pop(L, 1);
  start_page::set_bind(L, "error_message", 1);
  lua_pushcfunction(L, lua::fn<hide_notice>);
  framework::timers::push_wait(L, kShownMs, -1);
  return 0;
}

int open_notice(lua_State* L) {
  lua_pushcfunction(L, lua::fn<show_notice>);
  return 1;
}

}  // namespace startup
