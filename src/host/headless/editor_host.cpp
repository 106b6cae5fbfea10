#include "host/headless/editor_host.hpp"

namespace host {

std::optional<std::string> MemoryClassRegistry::base_of(std::string_view name) const {
  auto it = bases_.find(name);
  if (it == bases_.end()) return std::nullopt;
  return it->second;
}

void MemoryClassRegistry::record(std::string_view name, std::string_view base) {
  bases_.insert_or_assign(std::string(name), std::string(base));
  records_.emplace_back(name, base);
}

std::optional<std::string> HeadlessEditorHost::root_of(std::string_view control_id) const {
  auto it = roots_.find(control_id);
  if (it == roots_.end()) return std::nullopt;
  return it->second;
}

void HeadlessEditorHost::set_root(std::string control, std::string root) {
  roots_.insert_or_assign(std::move(control), std::move(root));
}

}  // namespace host
