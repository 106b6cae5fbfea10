/*
 * Derives 28-bit ids from names and resolves collisions by probing upwards.
 */
#include "game/table/unit_type_ids.hpp"

#include <algorithm>
#include <unordered_set>

#include "host/name_hash.hpp"

namespace game::unit_ids {

std::uint32_t sdbm_hash(std::string_view text) { return host::name_hash(text) & 0xFFFFFFFu; }

std::vector<std::pair<std::string, std::int64_t>> assign(std::vector<std::string> names,
                                                         const std::vector<std::int64_t>& used_ids) {
  // When names collide, the earlier one in this order takes the contested id, so the result does
  // not depend on the input order.
  std::sort(names.begin(), names.end());
  std::unordered_set<std::int64_t> used(used_ids.begin(), used_ids.end());
  std::vector<std::pair<std::string, std::int64_t>> ids;
  ids.reserve(names.size());
  for (auto& name : names) {
    const std::int64_t candidate = sdbm_hash(name);
    std::int64_t id = candidate;
    if (used.count(candidate) != 0) {
      for (std::int64_t probe = candidate + 1; probe <= candidate + kProbeRange; ++probe) {
        if (used.count(probe) == 0) {
          id = probe;
          break;
        }
      }
    }
    // Later names must see this id: with 5 and 6 used, a name hashing to 5 gets 7 and the next
    // such name 8.
    used.insert(id);
    ids.emplace_back(std::move(name), id);
  }
  return ids;
}

}  // namespace game::unit_ids
