/*
 * Exposes the address rewriters to Lua as a two-element list. Both read the address from argument
 * 1 and take their hosts from the build settings. The mirror rewriter depends on the current
 * entrance address, while the CDN one depends on the CdnMemory held by the script state, so its
 * answer changes between calls with the same address.
 */
#include "updater/url_rewrite/url_rewrite_binding.hpp"

#include <string>

#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lobby/ip/ip_binding.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "updater/url_rewrite/url_rewrite.hpp"

namespace updater {

namespace {

namespace ur = url_rewrite;

int replace_local_url(lua_State* L) {
  const auto url = lua::check_view(L, 1);
  // Returning 0 gives the script no value at all, which differs from getting the address back
  // unchanged.
  if (!ur::internal_entrance(ur::settings(), lobby::entrance_address(L))) return 0;
  lua::push(L, ur::mirror_url(ur::settings(), url));
  return 1;
}

int replace_url(lua_State* L) {
  const auto url = lua::check_view(L, 1);
  bool fresh = false;
  const std::string out = host::ScriptState::of(L).data<ur::CdnMemory>().rewrite(ur::settings(), url, fresh);
  if (fresh) framework::log_line(L, host::Level::info, "cdn url after replace: " + out);
  lua::push(L, out);
  return 1;
}

}  // namespace

int open_replace_update_url(lua_State* L) {
  // Scripts find the functions by position, so the order is part of the interface: 1 is the mirror
  // rewriter, 2 the CDN one.
  lua_createtable(L, 2, 0);
  lua_pushcfunction(L, lua::fn<replace_local_url>);
  lua_rawseti(L, -2, 1);
  lua_pushcfunction(L, lua::fn<replace_url>);
  lua_rawseti(L, -2, 2);
  return 1;
}

}  // namespace updater
