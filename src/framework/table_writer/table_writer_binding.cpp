/*
 * Hands scripts the table-text writer as a one-argument function.
 */
#include "framework/table_writer/table_writer_binding.hpp"

#include "framework/table_writer/table_writer.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// table_writer(record) -> text
int table_writer(lua_State* L) {
  // With no argument, index 1 becomes nil; extra arguments are dropped.
  lua_settop(L, 1);
  lua::push(L, table_text::write(L, 1));
  return 1;
}

}  // namespace

int open_table_writer(lua_State* L) {
  lua_pushcfunction(L, lua::fn<table_writer>);
  return 1;
}

}  // namespace framework
