// The framework's one way to the host's log and print output.
#pragma once

#include <string_view>

#include "host/logger.hpp"
#include "lua/api.hpp"

namespace framework {

// Logs `text` at `level` through the host's logger.
void log_line(lua_State* L, host::Level level, std::string_view text);

// Logs `text` at error level through the host's logger.
void log_error(lua_State* L, std::string_view text);

// Writes `text` as one line of the host's plain print output.
void print_line(lua_State* L, std::string_view text);

}  // namespace framework
