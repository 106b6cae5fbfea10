// A headless editor host: its class registry keeps every record in memory,
// in the order made, for tests to read; the open map's folder is what a
// test opens.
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
  std::optional<std::string> map_folder() const override { return map_folder_; }
  // Opens a map in the stand-in editor (nothing closes it).
  void open_map(std::string folder) { map_folder_ = std::move(folder); }

 private:
  MemoryClassRegistry classes_;
  std::optional<std::string> map_folder_;
};

}  // namespace host
