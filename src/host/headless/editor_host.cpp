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

}  // namespace host
