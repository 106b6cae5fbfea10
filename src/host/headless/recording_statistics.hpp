// Usage statistics of a headless process: kept in the order sent, for
// tests to read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/statistics.hpp"

namespace host {

class RecordingStatistics final : public UsageStatistics {
 public:
  struct Entry {
    std::string key;
    std::optional<std::string> text;  // the text sent with the key
    Record record;                    // the record sent with the key
  };

  void send(std::string_view key) override { entries.push_back({std::string(key), {}, {}}); }
  void send(std::string_view key, std::string_view text) override {
    entries.push_back({std::string(key), std::string(text), {}});
  }
  void send(std::string_view key, const Record& record) override {
    entries.push_back({std::string(key), {}, record});
  }

  // The entries sent under `key`.
  std::vector<Entry> of(std::string_view key) const {
    std::vector<Entry> found;
    for (const auto& entry : entries) {
      if (entry.key == key) found.push_back(entry);
    }
    return found;
  }

  std::vector<Entry> entries;
};

}  // namespace host
