/*
 * Splits the update service's reply into lines and derives from names, addresses and versions the
 * keys, file names and folders an update works with. The functions keep no state and touch no
 * files; input that does not fit comes back as an empty optional or false.
 */
#include "updater/service/package_rows.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace updater {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values, which a plain char above 127 may have, hence
  // the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Runs of characters other than `separator`, empty ones skipped.
std::vector<std::string_view> pieces(std::string_view text, char separator) {
  // The pieces are views into `text` and must not outlive it. "a//b" gives "a" and "b".
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

std::optional<UpdateInfoLines> split_update_info(std::string_view body) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = body.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(body.substr(start));
      break;
    }
    lines.push_back(body.substr(start, end - start));
    start = end + 2;
  }
  if (lines.size() < 2) return std::nullopt;
  UpdateInfoLines out{std::string(lines[0]), std::string(lines[1]), {}};
  // The first empty line ends the rows, so lines "h", "v", "r1", "", "x" give one row, "r1".
  for (std::size_t i = 2; i < lines.size() && !lines[i].empty(); ++i) out.rows.emplace_back(lines[i]);
  return out;
}

// Only "_mob" changes the key; other suffixes are ignored.
std::string patch_key(std::string_view name, std::string_view suffix) {
  std::string key(name);
  if (suffix == "_mob") key += "_mob";
  return key;
}

// Ignores case and one "_mob" at the end of the key, so "Foo_mob" names "foo".
bool patch_key_names(std::string_view key, std::string_view name) {
  if (ends_with(key, "_mob")) key.remove_suffix(4);
  return lower(key) == lower(name);
}

// Two empty digests do not match, so a missing one never passes as equal.
bool same_digest(std::string_view a, std::string_view b) { return !a.empty() && lower(a) == lower(b); }

std::string cache_file_name(std::string_view url) {
  const auto slash = pieces(url, '/');
  if (slash.empty()) return std::string(url);
  const auto dot = pieces(url, '.');
  if (!dot.empty() && dot.back() == "patch" && slash.size() >= 2)
    return std::string(slash[slash.size() - 2]) + "-" + std::string(slash.back());
  return std::string(slash.back());
}

std::vector<std::string> candidates(const std::vector<std::string>& rewritten, const std::string& url) {
  std::vector<std::string> out;
  auto add = [&out](const std::string& address) {
    if (!address.empty() && std::find(out.begin(), out.end(), address) == out.end()) out.push_back(address);
  };
  // Rewritten addresses keep their order and come before the original, which is added last unless
  // already listed.
  for (const auto& address : rewritten) add(address);
  add(url);
  return out;
}

bool safe_name(std::string_view name) {
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool safe_relative_path(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find(':') != std::string_view::npos) return false;
  if (path.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) return false;
  const auto elements = pieces(path, '/');
  // pieces skips empty elements, so "a//b" passes, while "a/../b" fails on its second element.
  return !elements.empty() && std::all_of(elements.begin(), elements.end(), [](std::string_view e) { return safe_name(e); });
}

std::optional<InstallFolders> install_folders(std::string_view path, std::string_view name, long long version,
                                              bool is_server) {
  if (!safe_name(name) || !safe_relative_path(path)) return std::nullopt;
  std::string install = std::string(path) + "/" + std::string(name);
  // On a server, path "Res/maps", name "m" and version 7 give "HostRes/maps/m" and the side folder
  // "HostRes/maps/m-7_new".
  if (is_server && install.rfind("Res/", 0) == 0) install = "HostRes/" + install.substr(4);
  InstallFolders out;
  out.side = install + "-" + std::to_string(version) + "_new";
  out.install = std::move(install);
  return out;
}

std::string cache_folder(std::string_view name, bool is_server) {
  return std::string(is_server ? "cache_server" : "cache") + "/maps/" + std::string(name);
}

std::optional<long long> row_count(double value) {
  constexpr double kMax = 9007199254740992.0;  // 2^53: every whole number below is exact
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(value >= 0 && value <= kMax) || std::floor(value) != value) return std::nullopt;
  return static_cast<long long>(value);
}

}  // namespace updater
