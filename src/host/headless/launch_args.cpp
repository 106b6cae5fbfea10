/*
 * Keeps arguments by name, a repeated name taking the newer value; an absent one reads as empty
 * text, so has() tells them apart.
 */
#include "host/headless/launch_args.hpp"

namespace host {

std::string MemoryLaunchArgs::value(std::string_view name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::string() : it->second;
}

bool MemoryLaunchArgs::has(std::string_view name) const { return values_.contains(name); }

void MemoryLaunchArgs::add(std::string_view name, std::string_view value) {
  values_.insert_or_assign(std::string(name), std::string(value));
}

}  // namespace host
