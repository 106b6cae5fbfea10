// Unit type ids: the ids the host and the scripts name unit types by, the
// low 28 bits of the SDBM hash of the unit's name for records that carry
// none. Plain C++.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game::unit_ids {

// SDBM over the bytes of `text`, 32-bit wrapping, low 28 bits.
std::uint32_t sdbm_hash(std::string_view text);

// How far past a used candidate the next free id is looked for.
inline constexpr std::int64_t kProbeRange = 1000000;

// Ids for the records without one: `names` of those records (any order),
// `used` the ids the other records hold. Gives, for the names in ascending
// byte order, each name with its id: its hash, or the first id of the next
// kProbeRange above it that is free, or the hash again when none is.
std::vector<std::pair<std::string, std::int64_t>> assign(std::vector<std::string> names,
                                                         const std::vector<std::int64_t>& used);

}  // namespace game::unit_ids
