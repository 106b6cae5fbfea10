// The Lua API as this project uses it: Lua 5.4 built as C++, so that Lua's
// errors and yields unwind C++ frames (destructors run).
#pragma once
#include <lua.hpp>
