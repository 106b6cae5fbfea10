// The log lines the framework's modules write through the host's logger.
#pragma once

#include <string_view>

#include "host/logger.hpp"
#include "lua/api.hpp"

namespace framework {

// Logs `text` at `level` through the host's logger.
void log_line(lua_State* L, host::Level level, std::string_view text);

// Logs `text` at error level through the host's logger.
void log_error(lua_State* L, std::string_view text);

}  // namespace framework
