// libFuzzer target for the patch applier: the input's first byte gives the
// length of an old file that follows, the rest is the patch. Any patch
// either gives exactly the size its header announces or is refused, never
// crashes; the new file is bounded so a run stays small.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/patch/bsdiff_patch.hpp"

namespace {

constexpr std::uint64_t kLimit = 1 << 20;

// The header's new size (sign and magnitude), as the applier reads it.
std::int64_t announced(std::string_view patch) {
  std::uint64_t magnitude = static_cast<unsigned char>(patch[31]) & 0x7f;
  for (int i = 30; i >= 24; --i) magnitude = (magnitude << 8) | static_cast<unsigned char>(patch[static_cast<std::size_t>(i)]);
  return (static_cast<unsigned char>(patch[31]) & 0x80) ? -static_cast<std::int64_t>(magnitude)
                                                       : static_cast<std::int64_t>(magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t old_size = std::min<std::size_t>(data[0], size - 1);
  const std::string_view old_bytes(reinterpret_cast<const char*>(data) + 1, old_size);
  const std::string_view patch(reinterpret_cast<const char*>(data) + 1 + old_size, size - 1 - old_size);
  std::uint64_t made = 0;
  const auto result = host::patch::apply(
      old_bytes, patch,
      [&](std::string_view piece) {
        made += piece.size();
        return made <= kLimit;
      },
      nullptr, kLimit);
  if (result.ok() && static_cast<std::int64_t>(made) != announced(patch)) std::abort();
  return 0;
}
