// A Lua state's own allocator: blocks keep their contents through resizes
// within and across size classes and past the largest small block, live
// blocks never overlap, and a state gives everything back when it closes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/lua_allocator.hpp"

namespace {

using host::LuaAllocator;

unsigned char pattern(size_t step, size_t i) { return static_cast<unsigned char>(i * 7 + step * 13 + 1); }

void* resize(LuaAllocator& allocator, void* block, size_t old_size, size_t new_size) {
  return LuaAllocator::allocate(&allocator, block, old_size, new_size);
}

TEST(LuaAllocator, ResizesKeepContentsWithinAndAcrossSizeClasses) {
  constexpr size_t kSmall = LuaAllocator::kLargestSmall;
  // One block through each size in turn: same class, smaller and larger
  // classes, over and back under the largest small block, large to large.
  const size_t sizes[] = {24, 32, 17, 16, 1, 100, 500, kSmall, kSmall + 1, 4000, 100000,
                          kSmall + 1, kSmall, 33, 5000, 48, 0};
  LuaAllocator allocator;
  void* bystander = resize(allocator, nullptr, 0, 40);  // a neighbour that must stay as it is
  std::memset(bystander, 0x5a, 40);
  void* block = nullptr;
  size_t size = 0;
  for (size_t step = 0; step < std::size(sizes); ++step) {
    const size_t next = sizes[step];
    SCOPED_TRACE("from " + std::to_string(size) + " to " + std::to_string(next) + " bytes");
    block = resize(allocator, block, size, next);
    EXPECT_EQ(allocator.bytes_in_use(), 40 + next);
    if (next == 0) {
      EXPECT_EQ(block, nullptr);
      break;
    }
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
    auto* bytes = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < std::min(size, next); ++i) {
      ASSERT_EQ(bytes[i], pattern(step - 1, i)) << "byte " << i;
    }
    for (size_t i = 0; i < next; ++i) bytes[i] = pattern(step, i);
    size = next;
  }
  const auto* kept = static_cast<const unsigned char*>(bystander);
  for (size_t i = 0; i < 40; ++i) ASSERT_EQ(kept[i], 0x5a) << "byte " << i;
  resize(allocator, bystander, 40, 0);
  EXPECT_EQ(allocator.bytes_in_use(), 0u);
}

// Many blocks of many sizes over many chunks, freed and made again in turns.
TEST(LuaAllocator, LiveBlocksNeverShareMemory) {
  struct Block {
    unsigned char* data;
    size_t size;
    unsigned char mark;
  };
  LuaAllocator allocator;
  std::vector<Block> live;
  size_t total = 0;
  const auto make = [&](size_t n, size_t seed) {
    for (size_t i = 0; i < n; ++i) {
      const size_t size = 1 + (i * 37 + seed) % 700;
      auto* data = static_cast<unsigned char*>(resize(allocator, nullptr, 0, size));
      ASSERT_NE(data, nullptr);
      const auto mark = static_cast<unsigned char>(live.size() * 11 + seed);
      std::memset(data, mark, size);
      live.push_back({data, size, mark});
      total += size;
    }
  };
  make(4000, 3);
  for (size_t i = live.size(); i-- > 0;) {
    if (i % 3 != 0) continue;
    resize(allocator, live[i].data, live[i].size, 0);
    total -= live[i].size;
    live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
  }
  make(3000, 5);
  EXPECT_EQ(allocator.bytes_in_use(), total);
  for (const Block& block : live) {
    for (size_t i = 0; i < block.size; ++i) ASSERT_EQ(block.data[i], block.mark);
  }
  for (const Block& block : live) resize(allocator, block.data, block.size, 0);
  EXPECT_EQ(allocator.bytes_in_use(), 0u);
}

struct AllocatedState {
  AllocatedState() : L(host::new_lua_state(allocator)) { luaL_openlibs(L); }
  ~AllocatedState() {
    if (L) lua_close(L);
  }
  AllocatedState(const AllocatedState&) = delete;
  AllocatedState& operator=(const AllocatedState&) = delete;

  size_t lua_count() const {
    return static_cast<size_t>(lua_gc(L, LUA_GCCOUNT)) * 1024 + static_cast<size_t>(lua_gc(L, LUA_GCCOUNTB));
  }
  void run(const char* code) {
    ASSERT_EQ(luaL_dostring(L, code), LUA_OK) << lua_tostring(L, -1);
  }

  LuaAllocator allocator;
  lua_State* L;
};

TEST(LuaAllocator, StateAgreesWithLuasCountAndGivesEverythingBackOnClose) {
  AllocatedState state;
  // Tables growing past the largest small block, strings short and long,
  // closures and coroutines, most of them garbage by the end.
  state.run(R"(
    kept = {}
    for round = 1, 20 do
      local t = {}
      for i = 1, 300 do
        t[i] = {i, tostring(i) .. string.rep('x', i % 40), name = 'n' .. i}
        t['k' .. i] = function() return i end
      end
      kept[round % 5] = t
      local s = string.rep('ab', round * 50)
      kept[#kept + 1] = s:sub(1, round)
      kept[-round] = coroutine.wrap(function(n) while true do n = coroutine.yield({n}) end end)
      kept[-round](round)
    end
    collectgarbage()
  )");
  EXPECT_EQ(state.allocator.bytes_in_use(), state.lua_count());
  state.run("kept = nil collectgarbage()");
  EXPECT_EQ(state.allocator.bytes_in_use(), state.lua_count());
  lua_close(state.L);
  state.L = nullptr;
  EXPECT_EQ(state.allocator.bytes_in_use(), 0u);
}

// Warnings and unprotected errors are reported as in the states Lua's
// auxiliary library makes.
TEST(LuaAllocator, StateWarnsAndPanicsAsLuasOwnStatesDo) {
  const char* warnings = R"(
    warn('hidden') warn('@on') warn('shown') warn('in ', 'pieces')
    warn('@unknown') warn('p', '@off') warn('@off') warn('q') warn('r', '@on') warn('again')
  )";
  const auto heard = [warnings](lua_State* L) {
    luaL_openlibs(L);
    testing::internal::CaptureStderr();
    const int status = luaL_dostring(L, warnings);
    std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, LUA_OK) << lua_tostring(L, -1);
    lua_close(L);
    return text;
  };
  LuaAllocator allocator;
  const std::string ours = heard(host::new_lua_state(allocator));
  EXPECT_EQ(ours, heard(luaL_newstate()));
  EXPECT_NE(ours.find("Lua warning: in pieces\n"), std::string::npos) << ours;
  EXPECT_DEATH(
      {
        lua_State* L = host::new_lua_state(allocator);
        lua_pushliteral(L, "boom");
        lua_error(L);
      },
      "PANIC: unprotected error in call to Lua API \\(boom\\)");
}

TEST(LuaAllocator, RefusedBlockRaisesLuasMemoryErrorAndTheStateGoesOn) {
  if (!LuaAllocator::kPooled) GTEST_SKIP() << "AddressSanitizer's malloc aborts on a block this large";
  AllocatedState state;
  lua_State* L = state.L;
  // More than the address space holds: malloc refuses it.
  lua_pushcfunction(L, [](lua_State* inner) {
    lua_newuserdatauv(inner, size_t{1} << 52, 0);
    return 1;
  });
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_ERRMEM);
  EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
  lua_pop(L, 1);
  EXPECT_EQ(state.allocator.bytes_in_use(), state.lua_count());
  state.run(R"(
    local t = {}
    for i = 1, 1000 do t[i] = tostring(i) end
    assert(#table.concat(t) == 2893)
  )");
  EXPECT_EQ(state.allocator.bytes_in_use(), state.lua_count());
}

}  // namespace
