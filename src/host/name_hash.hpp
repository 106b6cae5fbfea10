// The host's string hash of names (skills and buffs are named to the
// scripts by it): SDBM over the bytes, 32-bit wrapping. The host, its
// stand-in and the scripts' modules all use this one function; unit type
// ids are its low 28 bits.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

inline std::uint32_t name_hash(std::string_view text) {
  std::uint32_t h = 0;
  for (const unsigned char b : text) h = b + (h << 6) + (h << 16) - h;
  return h;
}

}  // namespace host
