// What the updater reads from the package service's answers and builds
// from its rows: the lines of an update-info answer, the keys of the patch
// query, digests, the cache name of a download, the candidate addresses,
// and the folders a row installs to. Names and paths come from the
// service, so every folder built from them is checked first: a package name
// is one plain path element, an install path stays inside the update
// folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

// The update-info answer: a version line and a buffer-type line, then one
// row (a JSON text) per line up to the first empty line or the end. Lines
// are separated by CRLF. Nothing when a head line is missing.
struct UpdateInfoLines {
  std::string version;
  std::string buffer_type;
  std::vector<std::string> rows;
};
std::optional<UpdateInfoLines> split_update_info(std::string_view body);

// The key of a row in the patch query: the name, with "_mob" for a "_mob" row.
std::string patch_key(std::string_view name, std::string_view suffix);
// Whether a member of the patch answer belongs to the row named `name`: the
// key less a trailing "_mob", both sides compared without regard to case.
bool patch_key_names(std::string_view key, std::string_view name);

// Hexadecimal digests compared without regard to letter case; an empty
// digest matches nothing.
bool same_digest(std::string_view a, std::string_view b);

// The name a download is cached under: the address's last "/" piece, or for
// a ".patch" address its parent piece, "-" and the last piece.
std::string cache_file_name(std::string_view url);

// The addresses to try, in order: the rewritten ones (empty ones left out),
// then the address itself, each only once.
std::vector<std::string> candidates(const std::vector<std::string>& rewritten, const std::string& url);

// One plain path element: not empty, not "." or "..", without "/", "\" or NUL.
bool safe_name(std::string_view name);
// A relative path of plain elements ("Res/maps"): nothing absolute, no
// drive, no "..", no NUL, no backslash.
bool safe_relative_path(std::string_view path);

// The folders of one row, relative to the update folder: `install` is
// path/name, `side` install-<version>_new; a server row's "Res/" becomes
// "HostRes/". Nothing when the name or the path is unsafe.
struct InstallFolders {
  std::string install;
  std::string side;
};
std::optional<InstallFolders> install_folders(std::string_view path, std::string_view name, long long version,
                                              bool is_server);

// A count from a package row (a version, a size in bytes): a whole number
// from 0 to 2^53. Nothing for NaN, an infinity, a fraction, a negative or a
// larger number, so no such value ever becomes an integer.
std::optional<long long> row_count(double value);

// The cache folder of a row, relative to the update folder.
std::string cache_folder(std::string_view name, bool is_server);

}  // namespace updater
