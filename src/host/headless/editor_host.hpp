// A headless editor host: its class registry keeps every record in memory,
// in the order made, for tests to read.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/editor_host.hpp"

namespace host {

class MemoryClassRegistry final : public ClassRegistry {
 public:
  std::optional<std::string> base_of(std::string_view name) const override;
  void record(std::string_view name, std::string_view base) override;

  // Every record call, oldest first, as (name, base).
  const std::vector<std::pair<std::string, std::string>>& records() const { return records_; }

 private:
  std::map<std::string, std::string, std::less<>> bases_;
  std::vector<std::pair<std::string, std::string>> records_;
};

class HeadlessEditorHost final : public EditorHost {
 public:
  MemoryClassRegistry& class_registry() override { return classes_; }

 private:
  MemoryClassRegistry classes_;
};

}  // namespace host
