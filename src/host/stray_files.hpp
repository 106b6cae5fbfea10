// The sweep of what a run cut short left in the client's folders, done when
// the next run starts: files written beside their place by a process that
// is no longer running, and cached patches that no merge is using any more.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace host {

// Whether a file name is one of the names the client's writers give a file
// before it takes its place (".<name>.<pid>-<n>.tmp", "<name>.<pid>-<n>.part")
// and its writer process is gone. Names of a process still running (this
// one included) are not.
bool stray_temporary(std::string_view name);

// Removes, below `root`, the regular files `stray_temporary` names and the
// patches ("*.patch") left in the package caches ("Update/<entrance>/cache/
// maps/<package>/" and "cache_server/maps/<package>/"), which a merge
// removes when it ends. Links are not followed, folders are left, and the
// walk stops after a bounded number of entries. Gives what it removed.
std::vector<std::filesystem::path> sweep_stray_files(const std::filesystem::path& root);

}  // namespace host
