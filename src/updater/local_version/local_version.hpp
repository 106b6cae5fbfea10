// What the version manager decides without scripts: the client suffix of a
// device, whole version numbers, and which folders may hold the updater's
// files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace updater::local_version {

inline constexpr std::string_view kFileName = "VERSION.JSON";
inline constexpr std::string_view kServer = "server";
inline constexpr std::string_view kClient = "client";
inline constexpr std::string_view kMobile = "_mob";
// The folder under the host's root that holds every update folder.
inline constexpr std::string_view kUpdateFolder = "Update";

// "_mob" on phones, "client" elsewhere; a `packet_suffix` launch argument
// replaces either.
std::string client_suffix(bool mobile, const std::optional<std::string>& packet_suffix);

// A version as it is recorded: the number floored to a whole one.
double whole(double version);

// Whether `folder` (relative to `root`, or absolute) lies at or below the
// root's update folder once its "." and ".." parts are resolved. A game
// state's scripts reach the updater's files only there.
bool inside_update_folder(const std::filesystem::path& root, std::string_view folder);

}  // namespace updater::local_version
