#include "framework/reload/hot_reload.hpp"

#include <algorithm>
#include <utility>

namespace framework {

bool HotReload::record(std::string_view name, std::string_view unique) {
  if (recorded_.contains(unique)) return false;
  recorded_.emplace(unique);
  modules_.push_back({std::string(name), std::string(unique)});
  return true;
}

std::vector<HotReload::Module> HotReload::take() {
  recorded_.clear();
  return std::exchange(modules_, {});
}

size_t HotReload::slot(Kind kind, std::string_view name) {
  auto& list = names(kind);
  const auto it = std::find(list.begin(), list.end(), name);
  if (it != list.end()) return static_cast<size_t>(it - list.begin());
  list.emplace_back(name);
  return list.size() - 1;
}

}  // namespace framework
