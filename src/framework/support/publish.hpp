// Small helpers the framework's module openers share.
#pragma once

#include "lua/api.hpp"

namespace framework {

// The places a module publishes its names in.
enum Place : unsigned {
  kGlobal = 1,     // the global table
  kBase = 2,       // the framework table `base`
  kCoroutine = 4,  // the coroutine facility `coroutine`
};

// Stores the value on top under `name` in every place of `places` (the
// coroutine facility when it exists), and pops it.
void publish(lua_State* L, const char* name, unsigned places);

// Sets the function as `field` of the record at `record` and publishes it
// as `name` in `places`.
void export_function(lua_State* L, int record, const char* field, lua_CFunction function,
                     const char* name, unsigned places);

}  // namespace framework
