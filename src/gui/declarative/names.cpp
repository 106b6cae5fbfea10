#include "gui/declarative/names.hpp"

namespace gui::declarative {

bool is_plain_name(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool is_private_key(std::string_view key) { return key.starts_with("__"); }

std::string change_event_name(const std::vector<std::string>& path) {
  std::string name = "on_prop_change_";
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) name += '_';
    name += path[i];
  }
  return name;
}

std::string path_text(const std::vector<std::string>& path) {
  std::string text;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) text += '.';
    text += path[i];
  }
  return text;
}

FlatParents flat_parents(const std::vector<long long>& positions) {
  FlatParents out;
  for (size_t i = 0; i < positions.size(); ++i) {
    const long long parent = positions[i];
    const auto self = static_cast<long long>(i) + 1;
    const auto count = static_cast<long long>(positions.size());
    if (parent < 0 || parent > count || parent == self) {
      out.error = "flat template " + std::to_string(self) + ": no parent template at " + std::to_string(parent);
      out.parents.clear();
      return out;
    }
    out.parents.push_back(parent);
  }
  return out;
}

}  // namespace gui::declarative
