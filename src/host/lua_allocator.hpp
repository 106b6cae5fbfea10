// The memory of one Lua state. Lua makes and frees many small blocks
// (tables, strings, closures, their parts); here each is taken from a free
// list of its size class, carved from chunks the allocator owns, and goes
// back to that list when freed. Lua gives a block's size on every free and
// resize, so a block carries no header. Larger blocks come from malloc.
//
// Chunks are released when the allocator ends, not before: a state that
// once held many small blocks keeps their chunks for reuse until it is
// closed. The allocator must outlive its state (lua_close frees through it).
//
// Built with AddressSanitizer, every block comes from malloc, so the
// sanitizer sees each one.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define CLIENT_LUA_BLOCKS_FROM_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CLIENT_LUA_BLOCKS_FROM_MALLOC 1
#endif
#endif

#include <cstddef>

#include "lua/api.hpp"

namespace host {

class LuaAllocator {
 public:
  LuaAllocator() = default;
  ~LuaAllocator();
  LuaAllocator(const LuaAllocator&) = delete;
  LuaAllocator& operator=(const LuaAllocator&) = delete;

  // A lua_Alloc over the allocator `ud`. Returns null when it cannot give
  // the block (Lua then collects and tries again, or raises its memory
  // error); never throws.
  static void* allocate(void* ud, void* block, size_t old_size, size_t new_size) noexcept;

  // The bytes of the blocks given out and not yet freed, as asked for.
  size_t bytes_in_use() const { return in_use_; }

  // Blocks up to this size come from the chunks, unless every block
  // comes from malloc (kPooled false).
  static constexpr size_t kLargestSmall = 256;
#if defined(CLIENT_LUA_BLOCKS_FROM_MALLOC)
  static constexpr bool kPooled = false;
#else
  static constexpr bool kPooled = true;
#endif

 private:
  static constexpr size_t kGrain = 16;  // malloc's alignment here
  static constexpr size_t kClasses = kLargestSmall / kGrain;
  static constexpr size_t kChunkSize = 64 * 1024;

  struct FreeBlock {
    FreeBlock* next;
  };
  struct Chunk {
    Chunk* next;
  };

  static size_t class_of(size_t size) { return (size - 1) / kGrain; }
  // Past the usual cases of `allocate`: keeps the count.
  [[gnu::noinline]] void* resize(void* block, size_t old_size, size_t new_size) noexcept;
  void* resized(void* block, size_t old_size, size_t new_size) noexcept;
  void* take(size_t size) noexcept;
  void give(void* block, size_t size) noexcept;
  void* carve(size_t size_class) noexcept;

  FreeBlock* free_[kClasses] = {};
  char* cursor_ = nullptr;  // the unused rest of the newest chunk
  char* end_ = nullptr;
  Chunk* chunks_ = nullptr;
  size_t in_use_ = 0;
};

// A new Lua state whose memory comes from `allocator`, with the panic and
// warning functions Lua's auxiliary library gives its own states: an
// unprotected error is reported on stderr; warnings start off, and the
// control messages "@on" and "@off" turn them on and off (on, each goes to
// stderr after "Lua warning: "). Null when there is no memory for it.
lua_State* new_lua_state(LuaAllocator& allocator);

}  // namespace host
