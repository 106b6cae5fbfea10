/*
 * Stores openers by name and keeps preload names and library roots in registration order; a
 * duplicate module or malformed root throws std::logic_error.
 */
#include "host/module_registry.hpp"

#include <stdexcept>

namespace host {

void ModuleRegistry::add(std::string name, lua_CFunction opener) {
  if (!openers_.emplace(std::move(name), opener).second) {
    throw std::logic_error("native module registered twice");
  }
}

void ModuleRegistry::add_preload(std::string name, lua_CFunction opener) {
  // Registering first means a duplicate throws before its name reaches the preload list.
  add(name, opener);
  preloads_.push_back(std::move(name));
}

void ModuleRegistry::add_library(std::string root) {
  if (root.empty() || root.back() != '/') throw std::logic_error("a library root ends in '/'");
  libraries_.push_back(std::move(root));
}

lua_CFunction ModuleRegistry::find(std::string_view name) const {
  auto it = openers_.find(name);
  return it == openers_.end() ? nullptr : it->second;
}

}  // namespace host
