/*
 * Splits a raw module path into a library and a cleaned folder path, then joins both into one
 * unique name. For example, "@ui\a//./b" gives library "ui", path "a/b" and unique name "ui:a/b",
 * whatever the parent library is.
 */
#include "host/module_paths.hpp"

namespace host {

ModuleFolder resolve_module_path(std::string_view parent_library, std::string_view raw,
                                 std::string_view separators) {
  ModuleFolder folder;
  if (!raw.empty() && raw.front() == '@') {
    raw.remove_prefix(1);
    const std::size_t end = raw.find_first_of(separators);
    folder.library = std::string(raw.substr(0, end));
    // A bare "@ui" leaves nothing to split, so the path stays empty and the unique name is "ui:".
    raw = end == std::string_view::npos ? std::string_view() : raw.substr(end + 1);
  } else {
    folder.library = std::string(parent_library);
  }
  std::size_t pos = 0;
  while (pos <= raw.size()) {
    const std::size_t end = raw.find_first_of(separators, pos);
    const std::string_view part =
        raw.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (!part.empty() && part != ".") {
      if (!folder.path.empty()) folder.path += '/';
      folder.path += part;
    }
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  folder.unique = folder.library + ":" + folder.path;
  return folder;
}

}  // namespace host
