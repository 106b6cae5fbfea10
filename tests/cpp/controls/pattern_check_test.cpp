// The pattern check against the matcher it stands in front of: every
// pattern it calls malformed makes Lua's own matcher raise the same error on
// a text that reaches the broken part, and every sound one runs.
#include "controls/text_pattern/pattern_check.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lua/api.hpp"

namespace {

using controls::text_pattern::pattern_error;

struct Case {
  const char* pattern;
  const char* error;  // nullptr: sound
  const char* reaching;  // a text on which Lua's matcher reaches the broken part
};

const Case kCases[] = {
    {"", nullptr, ""},
    {"测试", nullptr, "测试"},
    {"^%d+$", nullptr, "12"},
    {"^$", nullptr, ""},
    {"[%a_][%w_]*", nullptr, "x1"},
    {"[]]", nullptr, "]"},
    {"[^%]]", nullptr, "a"},
    {"%bxy", nullptr, "xy"},
    {"%f[%w]%w+", nullptr, "a"},
    {"(a)(b)%2%1", nullptr, "abba"},
    {"()a", nullptr, "a"},
    {"a$b", nullptr, "a$b"},
    {"%.", nullptr, "."},
    {"a%", "malformed pattern (ends with '%')", "a"},
    {"[a", "malformed pattern (missing ']')", "a"},
    {"[a%", "malformed pattern (missing ']')", "a"},
    {"[^", "malformed pattern (missing ']')", "a"},
    {"(a", "unfinished capture", "a"},
    {"a*)", "invalid pattern capture", "a"},
    {"%b", "malformed pattern (missing arguments to '%b')", "a"},
    {"%bx", "malformed pattern (missing arguments to '%b')", "a"},
    {"%fa", "missing '[' after '%f' in pattern", "a"},
    {"%f", "missing '[' after '%f' in pattern", "a"},
    {"%1", "invalid capture index %1", "a"},
    {"(a%1)", "invalid capture index %1", "aa"},
    {"%0", "invalid capture index %0", "a"},
    {"(a)%2", "invalid capture index %2", "aa"},
};

TEST(PatternCheck, AgreesWithTheMatcher) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  for (const auto& c : kCases) {
    const auto error = pattern_error(c.pattern);
    EXPECT_EQ(error.value_or("sound"), c.error ? c.error : "sound") << c.pattern;
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "find");
    lua_pushstring(L, c.reaching);
    lua_pushstring(L, c.pattern);
    const int status = lua_pcall(L, 2, 1, 0);
    const std::string said = status == LUA_OK ? "sound" : lua_tostring(L, -1);
    lua_pop(L, 2);
    if (c.error) {
      EXPECT_NE(said.find(c.error), std::string::npos) << c.pattern << ": " << said;
    } else {
      EXPECT_EQ(said, "sound") << c.pattern;
    }
  }
  lua_close(L);
}

TEST(PatternCheck, MatcherMissesWhatNoTextReaches) {
  // Why the check exists: the matcher stops before the broken part.
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  EXPECT_EQ(luaL_dostring(L, "return string.find('', 'a[')"), LUA_OK);
  lua_close(L);
  EXPECT_TRUE(pattern_error("a["));
}

}  // namespace
