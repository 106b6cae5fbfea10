/*
 * Passes text on to the logger among the state's host services; log lines carry a level, while
 * printed lines have none.
 */
#include "framework/support/logging.hpp"

#include "host/script_state.hpp"

namespace framework {

void log_line(lua_State* L, host::Level level, std::string_view text) {
  host::ScriptState::of(L).services().logger.log(level, text);
}

void log_error(lua_State* L, std::string_view text) { log_line(L, host::Level::error, text); }

void print_line(lua_State* L, std::string_view text) {
  host::ScriptState::of(L).services().logger.print(text);
}

}  // namespace framework
