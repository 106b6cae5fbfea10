// A headless editor host: its class registry keeps every record in memory,
// in the order made, for tests to read; its root lookup answers what tests
// set.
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
  std::optional<std::string> root_of(std::string_view control_id) const override;

  // Tests place controls in views: the lookup answers `root` for `control`.
  void set_root(std::string control, std::string root);

 private:
  MemoryClassRegistry classes_;
  std::map<std::string, std::string, std::less<>> roots_;
};

}  // namespace host
