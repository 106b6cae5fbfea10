#include "host/stray_files.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

namespace fs = std::filesystem;

namespace {

// Entries looked at by one sweep at most: the start of a run stays quick
// whatever the folders hold.
constexpr std::size_t kMostEntries = 200000;

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The writer's process id of "<stem>.<pid>-<n><suffix>", when the name has
// that form with a stem that is not empty.
std::optional<std::uint64_t> writer_of(std::string_view name, std::string_view suffix) {
  if (!ends_with(name, suffix)) return std::nullopt;
  name.remove_suffix(suffix.size());
  const auto dash = name.rfind('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto dot = name.rfind('.', dash);
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view pid = name.substr(dot + 1, dash - dot - 1);
  const std::string_view count = name.substr(dash + 1);
  const auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(pid) || !digits(count)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), value);
  if (error != std::errc{}) return UINT64_MAX;  // too long to be any process's
  return value;
}

bool running(std::uint64_t pid) {
  // 0 and what does not fit a process id name no process (and kill(0, ...)
  // would ask about the whole group).
  if (pid == 0 || pid > static_cast<std::uint64_t>(INT32_MAX)) return false;
  const auto id = static_cast<pid_t>(pid);
  if (id == ::getpid()) return true;
  return ::kill(id, 0) == 0 || errno != ESRCH;
}

// A patch in a package's cache folder: ".../cache/maps/<package>/<x>.patch"
// (or "cache_server").
bool cached_patch(const fs::path& file) {
  if (file.extension() != ".patch") return false;
  const fs::path package = file.parent_path();
  const fs::path maps = package.parent_path();
  const auto cache = maps.parent_path().filename();
  return !package.filename().empty() && maps.filename() == "maps" &&
         (cache == "cache" || cache == "cache_server");
}

}  // namespace

bool stray_temporary(std::string_view name) {
  std::optional<std::uint64_t> pid;
  if (name.size() > 1 && name[0] == '.') pid = writer_of(name.substr(1), ".tmp");
  if (!pid) pid = writer_of(name, ".part");
  return pid && !running(*pid);
}

std::vector<fs::path> sweep_stray_files(const fs::path& root) {
  std::vector<fs::path> removed;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  std::size_t seen = 0;
  for (const fs::recursive_directory_iterator end; !ec && it != end && seen < kMostEntries;
       it.increment(ec), ++seen) {
    const auto status = it->symlink_status(ec);
    if (ec) break;
    if (!fs::is_regular_file(status)) continue;
    const fs::path& file = it->path();
    if (!stray_temporary(file.filename().string()) && !cached_patch(file.lexically_relative(root))) continue;
    std::error_code gone;
    if (fs::remove(file, gone)) removed.push_back(file.lexically_relative(root));
  }
  return removed;
}

}  // namespace host
