#include "startup/extractor/cache_entries.hpp"

#include <cctype>

namespace startup::extractor {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The cache whose pattern starts with the package name at `at`.
std::optional<PackageCache> match_at(std::string_view entry, std::size_t at) {
  const std::size_t slash = entry.find('/', at);
  if (slash == std::string_view::npos || slash == at) return std::nullopt;
  std::size_t end = slash + 1;
  while (end < entry.size() && digit(entry[end])) ++end;
  if (end == slash + 1 || entry.substr(end, 4) != ".zip") return std::nullopt;
  return PackageCache{std::string(entry.substr(at, slash - at)), std::string(entry),
                      std::string(entry.substr(slash + 1, end + 4 - slash - 1))};
}

}  // namespace

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::optional<PackageCache> package_cache(std::string_view entry, std::string_view address) {
  const std::string prefix = std::string(address) + "/cache/maps/";
  for (std::size_t at = entry.find(prefix); at != std::string_view::npos; at = entry.find(prefix, at + 1)) {
    if (auto found = match_at(entry, at + prefix.size())) return found;
  }
  return std::nullopt;
}

std::map<std::string, PackageCache> cache_index(const std::vector<std::string>& entries,
                                                std::string_view address) {
  std::map<std::string, PackageCache> index;
  for (const auto& entry : entries) {
    if (auto found = package_cache(entry, address)) index.insert_or_assign(lower(found->package), std::move(*found));
  }
  return index;
}

}  // namespace startup::extractor
