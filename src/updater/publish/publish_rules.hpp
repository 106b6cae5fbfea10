// What a publish request may name: where a game state may take a package
// from, and the name of the archive made from a folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace updater::publish {

// Whether `path` (absolute, with "/" or "\" between its parts) lies inside
// `folder` (absolute): no ".." part, below the folder lexically and, for
// the parts that exist, through no link leading out of it.
bool inside(std::string_view path, const std::filesystem::path& folder);

// The archive made from `folder`: the folder's text, the local time
// "%Y%m%d_%H%M%S" and ".zip".
std::string zip_path_of(std::string_view folder, std::string_view time);

}  // namespace updater::publish
