/*
 * Serves a Lua state's memory requests from free lists by size class, from chunks carved into
 * blocks, or from malloc, and reports the state's warnings and panics on stderr. Common small
 * requests finish in the entry function; the rest go through the counting step, which picks
 * between keeping, moving, taking and freeing a block. A freed small block goes to the list that
 * the next request of its class looks at first. The size Lua passes back is the sole record of
 * where a block belongs, so it has to match the block's current size. The warning functions form a
 * small state machine that replaces itself through lua_setwarnf.
 */
#include "host/lua_allocator.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace host {

namespace {

// A chunk's blocks begin after its header, at malloc's alignment.
constexpr size_t kChunkHeader = 16;

// The warning functions: off, on, and within a message of several pieces.
// A control message comes in one piece; unknown ones are ignored.
void warn_off(void* ud, const char* message, int to_continue);
void warn_on(void* ud, const char* message, int to_continue);
void warn_continued(void* ud, const char* message, int to_continue);

// Returns true for an unknown control such as "@foo" too, so warn_on does not print it as text.
bool obeyed_control(lua_State* L, const char* message, int to_continue) {
  if (to_continue || message[0] != '@') return false;
  if (std::strcmp(message + 1, "off") == 0) {
    lua_setwarnf(L, warn_off, L);
  } else if (std::strcmp(message + 1, "on") == 0) {
    lua_setwarnf(L, warn_on, L);
  }
  return true;
}

void warn_off(void* ud, const char* message, int to_continue) {
  // The result is dropped: while warnings are off, ordinary text is discarded and just "@on" has
  // an effect.
  obeyed_control(static_cast<lua_State*>(ud), message, to_continue);
}

void warn_continued(void* ud, const char* message, int to_continue) {
  auto* L = static_cast<lua_State*>(ud);
  std::fputs(message, stderr);
  if (to_continue) {
    // The next piece comes straight here, so it gets no second prefix, and a leading '@' in it is
    // plain text.
    lua_setwarnf(L, warn_continued, L);
  } else {
    std::fputs("\n", stderr);
    lua_setwarnf(L, warn_on, L);
  }
  std::fflush(stderr);
}

void warn_on(void* ud, const char* message, int to_continue) {
  if (obeyed_control(static_cast<lua_State*>(ud), message, to_continue)) return;
  std::fputs("Lua warning: ", stderr);
  warn_continued(ud, message, to_continue);
}

// An error outside any protected call; Lua aborts once this returns.
int panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  if (message == nullptr) message = "error object is not a string";
  std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", message);
  std::fflush(stderr);
  return 0;
}

}  // namespace

LuaAllocator::~LuaAllocator() {
  static_assert(sizeof(Chunk) <= kChunkHeader && alignof(std::max_align_t) <= kGrain);
  while (chunks_ != nullptr) {
    // The link lies inside the chunk, so it is read before the chunk is freed.
    Chunk* next = chunks_->next;
    std::free(chunks_);
    chunks_ = next;
  }
}

inline void LuaAllocator::give(void* block, size_t size) noexcept {
  if (size > kLargestSmall) {
    std::free(block);
    return;
  }
  // The link overwrites the start of the freed block; the smallest block is 16 bytes, enough for
  // one pointer.
  auto* freed = static_cast<FreeBlock*>(block);
  FreeBlock*& head = free_[class_of(size)];
  freed->next = head;
  head = freed;
}

void* LuaAllocator::allocate(void* ud, void* block, size_t old_size, size_t new_size) noexcept {
  auto& self = *static_cast<LuaAllocator*>(ud);
  // The usual cases first: a small block made from its free list, or freed
  // (Lua frees the empty array part of a table as a null block).
  if constexpr (kPooled) {
    if (block == nullptr) {
      if (new_size == 0) return nullptr;
      if (new_size <= kLargestSmall) {
        FreeBlock*& head = self.free_[class_of(new_size)];
        if (FreeBlock* made = head) {
          head = made->next;
          self.in_use_ += new_size;
          return made;
        }
      }
    } else if (new_size == 0 && old_size <= kLargestSmall) {
      self.give(block, old_size);
      self.in_use_ -= old_size;
      return nullptr;
    }
  }
  return self.resize(block, old_size, new_size);
}

void* LuaAllocator::resize(void* block, size_t old_size, size_t new_size) noexcept {
  // Otherwise a kind of 5 with a new size of 40 would raise the count by 35 instead of 40.
  if (block == nullptr) old_size = 0;  // Lua gives the kind of object made there
  void* result = resized(block, old_size, new_size);
  // When a resize fails, the old block is still in use, so the count stays as it was.
  if (result != nullptr || new_size == 0) in_use_ = in_use_ - old_size + new_size;
  return result;
}

void* LuaAllocator::resized(void* block, size_t old_size, size_t new_size) noexcept {
  if constexpr (!kPooled) {
    if (new_size == 0) {
      std::free(block);
      return nullptr;
    }
    return std::realloc(block, new_size);
  }
  if (new_size == 0) {
    if (block != nullptr) give(block, old_size);
    return nullptr;
  }
  if (block == nullptr) return take(new_size);
  const bool was_small = old_size <= kLargestSmall;
  const bool small = new_size <= kLargestSmall;
  if (!was_small && !small) return std::realloc(block, new_size);
  // From 20 to 30 bytes both sizes are class 1 (19 / 16 and 29 / 16), so the 32-byte block already
  // fits.
  if (was_small && small && class_of(old_size) == class_of(new_size)) return block;
  // The new block is taken before the old one is given back, so a failure leaves the old contents
  // intact for Lua.
  void* moved = take(new_size);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, std::min(old_size, new_size));
  give(block, old_size);
  return moved;
}

void* LuaAllocator::take(size_t size) noexcept {
  if (size > kLargestSmall) return std::malloc(size);
  const size_t size_class = class_of(size);
  if (FreeBlock* block = free_[size_class]) {
    free_[size_class] = block->next;
    return block;
  }
  return carve(size_class);
}

void* LuaAllocator::carve(size_t size_class) noexcept {
  // Undoes class_of, rounding up: a request of 20 bytes is class 1 and gets 32.
  const size_t size = (size_class + 1) * kGrain;
  // Before the first chunk both pointers are null, so the difference is 0 and a chunk is made.
  if (static_cast<size_t>(end_ - cursor_) < size) {
    // The rest of the newest chunk (less than a block) stays unused.
    auto* chunk = static_cast<Chunk*>(std::malloc(kChunkSize));
    if (chunk == nullptr) return nullptr;
    chunk->next = chunks_;
    chunks_ = chunk;
    cursor_ = reinterpret_cast<char*>(chunk) + kChunkHeader;
    end_ = reinterpret_cast<char*>(chunk) + kChunkSize;
  }
  void* block = cursor_;
  cursor_ += size;
  return block;
}

lua_State* new_lua_state(LuaAllocator& allocator) {
  lua_State* L = lua_newstate(LuaAllocator::allocate, &allocator);
  if (L != nullptr) {
    lua_atpanic(L, panic);
    lua_setwarnf(L, warn_off, L);
  }
  return L;
}

}  // namespace host
