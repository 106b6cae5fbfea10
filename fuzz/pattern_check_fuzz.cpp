// libFuzzer target for the text pattern check: any text is checked without
// a crash, and a pattern it calls sound never makes Lua's own matcher
// report a malformed pattern, on the empty text or on the pattern's first
// bytes (a short text keeps the matcher's backtracking small).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "controls/text_pattern/pattern_check.hpp"
#include "lua/api.hpp"

namespace {

lua_State* matcher() {
  static lua_State* L = [] {
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    return state;
  }();
  return L;
}

bool says_malformed(const std::string& message) {
  if (message.find("too many captures") != std::string::npos) return false;
  return message.find("malformed") != std::string::npos || message.find("capture") != std::string::npos ||
         message.find("missing '['") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string pattern(reinterpret_cast<const char*>(data), size);
  if (controls::text_pattern::pattern_error(pattern)) return 0;
  lua_State* L = matcher();
  for (const std::string& text : {std::string(), pattern.substr(0, 4)}) {
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "find");
    lua_pushlstring(L, text.data(), text.size());
    lua_pushlstring(L, pattern.data(), pattern.size());
    if (lua_pcall(L, 2, 0, 0) != LUA_OK) {
      const std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
      if (says_malformed(message)) std::abort();
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  return 0;
}
