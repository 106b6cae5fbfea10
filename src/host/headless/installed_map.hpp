// Where the updater installed a map for an entrance address, as a headless
// process finds it to make the map's game state: the map's folder under
// its install folder named in the update folder's "MAP_PATH.JSON".
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace host {

// root/Update/<address>/<the map's folder in MAP_PATH.JSON>/<map in lower
// case>; nothing when the address or the map is not a plain name, the file
// is missing or names no folder for the map, or the folder leaves the
// update folder.
std::optional<std::filesystem::path> installed_map_folder(const std::filesystem::path& root,
                                                          std::string_view address, std::string_view map);

}  // namespace host
