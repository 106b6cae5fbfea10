// The headless game-table read: tables a test sets, reads that fail, and a
// count of the reads per name. As every map has its config, the map config
// ("../config") is there from the start, empty until a test sets it.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/game_tables.hpp"

namespace host {

class MemoryGameTables final : public GameTables {
 public:
  std::optional<std::string> read(std::string_view name) override {
    const std::string key(name);
    ++reads_[key];
    if (auto failure = failures_.find(key); failure != failures_.end()) {
      throw std::runtime_error(failure->second);
    }
    auto table = tables_.find(key);
    if (table == tables_.end()) return std::nullopt;
    return table->second;
  }

  // The table `name` as LNI text.
  void set(const std::string& name, std::string lni) { tables_[name] = std::move(lni); }
  // Every later read of `name` fails with `message`.
  void fail(const std::string& name, std::string message) { failures_[name] = std::move(message); }
  int reads(const std::string& name) const {
    auto found = reads_.find(name);
    return found == reads_.end() ? 0 : found->second;
  }
  void clear() {
    tables_.clear();
    failures_.clear();
    reads_.clear();
  }

 private:
  std::map<std::string, std::string, std::less<>> tables_{{"../config", ""}};
  std::map<std::string, std::string, std::less<>> failures_;
  std::map<std::string, int, std::less<>> reads_;
};

}  // namespace host
