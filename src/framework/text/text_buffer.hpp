// A growing text that writers fill by pointer: a writer asks for room for
// the next piece, writes it past the cursor and commits the new end, so a
// piece costs one comparison instead of a checked append per byte or run.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace framework::text {

class TextBuffer {
 public:
  TextBuffer() = default;
  ~TextBuffer() { std::free(data_); }
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // At least `size` writable bytes from the returned cursor on.
  char* room(std::size_t size) {
    if (static_cast<std::size_t>(limit_ - cursor_) < size) grow(size);
    return cursor_;
  }

  // The text now ends at `end` (a cursor from room() moved past what was
  // written there).
  void commit(char* end) { cursor_ = end; }

  void append(std::string_view piece) {
    char* at = room(piece.size());
    if (!piece.empty()) std::memcpy(at, piece.data(), piece.size());
    cursor_ = at + piece.size();
  }

  void push_back(char c) {
    char* at = room(1);
    *at = c;
    cursor_ = at + 1;
  }

  std::string_view view() const {
    return {data_, static_cast<std::size_t>(cursor_ - data_)};
  }

  // Empties the text; its room stays unless it is more than `keep` bytes.
  void clear(std::size_t keep = static_cast<std::size_t>(-1)) {
    if (static_cast<std::size_t>(limit_ - data_) > keep) {
      std::free(data_);
      data_ = cursor_ = limit_ = nullptr;
    }
    cursor_ = data_;
  }

 private:
  void grow(std::size_t size) {
    const std::size_t used = static_cast<std::size_t>(cursor_ - data_);
    const std::size_t capacity = static_cast<std::size_t>(limit_ - data_);
    std::size_t wanted = capacity < 4096 ? 4096 : capacity * 2;
    if (wanted - used < size) wanted = used + size;
    void* grown = std::realloc(data_, wanted);
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    cursor_ = data_ + used;
    limit_ = data_ + wanted;
  }

  char* data_ = nullptr;
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
};

}  // namespace framework::text
