// The host's game-table read: the game's static data tables by host table
// name ("SpellData", "UnitData", "../config", ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

class GameTables {
 public:
  virtual ~GameTables() = default;
  // The table `name` as LNI text (its records as sections; docs/lni.md),
  // or nothing when the host has no such table. Throws std::runtime_error
  // when the host's read fails.
  virtual std::optional<std::string> read(std::string_view name) = 0;
};

}  // namespace host
