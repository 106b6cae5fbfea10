// The LNI writer: a record as the text of an LNI table, for logs.
//
//   [root]
//   'name'='value'
//   'inner'={
//   'x'=1,
//   }
#pragma once

#include <string>

#include "lua/api.hpp"

namespace framework::lni {

// The text of the record at `index`, entries in the record's iteration
// order. A record that contains itself, or nesting deeper than the writers'
// limit, throws lua::Error ("不能循环引用" for the first).
std::string write(lua_State* L, int index);

}  // namespace framework::lni
