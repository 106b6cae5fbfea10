#include "framework/lni_writer/lni_writer_binding.hpp"

#include "framework/lni_writer/lni_writer.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// lni_writer(record) -> text
int lni_writer(lua_State* L) {
  lua::push(L, lni::write(L, 1));
  return 1;
}

}  // namespace

int open_lni_writer(lua_State* L) {
  lua_pushcfunction(L, lua::fn<lni_writer>);
  return 1;
}

}  // namespace framework
