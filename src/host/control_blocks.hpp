// Small blocks for control values (records and their fields), kept once
// freed on a per-thread list by size, so a batch of records made and freed
// each tick costs no trip through the general allocator. A thread keeps at
// most `kKeptBytes` of freed blocks (about what 40,000 small records take);
// the rest go back at once.
#pragma once

#include <array>
#include <cstddef>
#include <new>

namespace host {

namespace control_blocks {

inline constexpr size_t kStep = 64;
inline constexpr size_t kClasses = 10;  // blocks of 64, 128, ... 640 bytes
inline constexpr size_t kKeptBytes = size_t{16} << 20;

struct FreeBlock {
  FreeBlock* next;
};

struct Lists {
  std::array<FreeBlock*, kClasses> heads{};
  size_t kept = 0;  // bytes
  ~Lists();
};

// Whether the thread's lists are gone (the thread is ending): blocks then
// go straight to the general allocator.
inline thread_local bool lists_gone = false;
inline thread_local Lists lists;

inline Lists::~Lists() {
  lists_gone = true;
  for (FreeBlock* head : heads) {
    while (head) {
      FreeBlock* next = head->next;
      ::operator delete(head);
      head = next;
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kKeep = false;  // the sanitizer sees each block's own life
#else
inline constexpr bool kKeep = true;
#endif

inline void* take(size_t bytes) {
  const size_t k = (bytes + kStep - 1) / kStep;
  if (!kKeep || k == 0 || k > kClasses) return ::operator new(bytes);
  // Whole blocks also past the lists' end: another thread may keep it.
  if (lists_gone) return ::operator new(k * kStep);
  Lists& own = lists;
  if (FreeBlock* block = own.heads[k - 1]) {
    own.heads[k - 1] = block->next;
    own.kept -= k * kStep;
    return block;
  }
  return ::operator new(k * kStep);
}

inline void give(void* pointer, size_t bytes) {
  const size_t k = (bytes + kStep - 1) / kStep;
  if (!kKeep || k == 0 || k > kClasses || lists_gone) return ::operator delete(pointer);
  Lists& own = lists;
  if (own.kept + k * kStep > kKeptBytes) return ::operator delete(pointer);
  auto* block = static_cast<FreeBlock*>(pointer);
  block->next = own.heads[k - 1];
  own.heads[k - 1] = block;
  own.kept += k * kStep;
}

}  // namespace control_blocks

// The allocator of control values' storage, over `control_blocks`.
template <class T>
struct BlockAllocator {
  using value_type = T;
  static_assert(alignof(T) <= alignof(std::max_align_t));

  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}

  T* allocate(size_t n) { return static_cast<T*>(control_blocks::take(n * sizeof(T))); }
  void deallocate(T* pointer, size_t n) noexcept { control_blocks::give(pointer, n * sizeof(T)); }

  template <class U>
  bool operator==(const BlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace host
