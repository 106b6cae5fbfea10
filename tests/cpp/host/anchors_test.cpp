// Anchors: Lua values held from native code stay alive until released.
#include <gtest/gtest.h>

#include "lua/anchors.hpp"

namespace {

struct Lua {
  Lua() : L(luaL_newstate()) { luaL_openlibs(L); }
  ~Lua() { lua_close(L); }
  Lua(const Lua&) = delete;
  Lua& operator=(const Lua&) = delete;
  lua_State* L;
};

// Pushes a fresh table and remembers it in the weak table `seen`.
void push_tracked(lua_State* L) {
  // The weak keys of `seen` don't keep `t` alive, so once this chunk returns, the copy left on the
  // stack is the one strong reference.
  luaL_dostring(L, "seen = setmetatable({}, {__mode = 'k'}) local t = {} seen[t] = true return t");
}

bool tracked_alive(lua_State* L) {
  // A full collection first, since a dead key stays listed in a weak table until the collector
  // clears it.
  lua_gc(L, LUA_GCCOLLECT);
  luaL_dostring(L, "return next(seen) ~= nil");
  const bool alive = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return alive;
}

TEST(Anchors, HeldValuesLiveUntilReleasedAndSlotsAreReused) {
  Lua lua;
  lua::Anchors anchors;
  push_tracked(lua.L);
  const int slot = anchors.hold(lua.L, -1);
  // Drops the stack's own reference; from here on only the anchor can keep the table alive, which
  // is what the next check relies on.
  lua_pop(lua.L, 1);
  EXPECT_GT(slot, 0);
  EXPECT_TRUE(tracked_alive(lua.L));
  anchors.release(lua.L, slot);
  EXPECT_FALSE(tracked_alive(lua.L));
  lua_pushinteger(lua.L, 5);
  EXPECT_EQ(anchors.hold(lua.L, -1), slot) << "a freed slot is given out again";
  anchors.take(lua.L, slot);
  EXPECT_EQ(lua_tointeger(lua.L, -1), 5);
}

TEST(Anchors, ASingleValueSlotIsReplacedInPlaceAndEmptiedByNil) {
  Lua lua;
  lua::Anchors anchors;
  int slot = 0;
  anchors.push(lua.L, slot);
  EXPECT_TRUE(lua_isnil(lua.L, -1)) << "an empty slot pushes nil";
  push_tracked(lua.L);
  anchors.set(lua.L, slot, -1);
  // Two values go: the nil pushed for the empty slot and the tracked table. Leaving the table on
  // the stack would make `tracked_alive` true without any anchor.
  lua_pop(lua.L, 2);
  const int first = slot;
  EXPECT_TRUE(tracked_alive(lua.L));
  lua_pushstring(lua.L, "second");
  anchors.set(lua.L, slot, -1);
  lua_pop(lua.L, 1);
  EXPECT_EQ(slot, first);
  EXPECT_FALSE(tracked_alive(lua.L)) << "the replaced value is let go";
  anchors.push(lua.L, slot);
  EXPECT_STREQ(lua_tostring(lua.L, -1), "second");
  lua_pushnil(lua.L);
  anchors.set(lua.L, slot, -1);
  EXPECT_EQ(slot, 0);
  lua_pop(lua.L, 2);
}

}  // namespace
