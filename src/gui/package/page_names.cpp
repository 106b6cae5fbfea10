/*
 * Checks page names and builds script paths by plain text work, without touching the disk.
 */
#include "gui/package/page_names.hpp"

namespace gui::package {

bool page_name_allowed(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

std::string page_script_path(std::string_view map_folder, std::string_view page, std::string_view script) {
  std::string path(map_folder);
  // Folder `m`, page `shop`, script `component` give `m/ui/script/page/shop/component.lua`.
  path += "/ui/script/page/";
  path += page;
  path += '/';
  path += script;
  path += ".lua";
  return path;
}

}  // namespace gui::package
