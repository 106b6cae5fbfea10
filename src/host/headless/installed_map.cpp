/*
 * Finds a map's install folder through the JSON file the updater leaves for an address. The
 * address and map names are checked before they enter a path, and so is the folder read from the
 * JSON; a failed check gives nothing. Whether the resulting folder exists is not tested.
 */
#include "host/headless/installed_map.hpp"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "host/script_state.hpp"

namespace host {

namespace {

namespace fs = std::filesystem;

// A relative path of plain parts: nothing absolute, no drive, "..", NUL or
// backslash.
bool plain_relative(std::string_view path) {
  // The explicit length 3 keeps the NUL in the searched set; a plain literal would end before it.
  if (path.empty() || path.front() == '/' || path.find_first_of(std::string_view(":\\\0", 3)) != std::string_view::npos)
    return false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    // The end of the text closes the last part too, so "a/.." is refused while "a..b" passes.
    if (i == path.size() || path[i] == '/') {
      if (path.substr(start, i - start) == "..") return false;
      start = i + 1;
    }
  }
  return true;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<fs::path> installed_map_folder(const fs::path& root, std::string_view address, std::string_view map) {
  if (!valid_map_name(address) || !valid_map_name(map)) return std::nullopt;
  const fs::path update = root / "Update" / std::string(address);
  std::ifstream in(update / "MAP_PATH.JSON", std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions off, malformed text becomes a discarded value, which the object test refuses.
  const auto paths = nlohmann::json::parse(text.str(), nullptr, false);
  if (!paths.is_object()) return std::nullopt;
  for (const auto& [name, folder] : paths.items()) {
    if (lower(name) != lower(map) || !folder.is_string()) continue;
    const std::string relative = folder.get<std::string>();
    if (!plain_relative(relative)) return std::nullopt;
    return update / relative / lower(map);
  }
  return std::nullopt;
}

}  // namespace host
