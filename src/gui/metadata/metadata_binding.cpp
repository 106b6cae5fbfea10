/*
 * Hands out one table per Lua state as a key that equals only itself, and gives it to scripts as
 * `kSelf`.
 */
#include "gui/metadata/metadata_binding.hpp"

#include "framework/support/kept.hpp"

namespace framework {

namespace {
const char kSelfKey = 0;
}  // namespace

namespace metadata {

void push_self_key(lua_State* L) {
  // A second table would be a different key, so later calls must get the kept one.
  if (push_kept(L, &kSelfKey)) return;
  lua_newtable(L);
  keep(L, &kSelfKey);
}

}  // namespace metadata

int open_metadata(lua_State* L) {
  lua_createtable(L, 0, 1);
  metadata::push_self_key(L);
  lua_setfield(L, -2, "kSelf");
  return 1;
}

}  // namespace framework
