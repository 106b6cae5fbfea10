// libFuzzer target for the first-run extractor's reading of archive entry
// names: the first byte is the length of the server address, the rest the
// entry names, one a line. A cache found names a package without "/", a
// version of digits and ".zip", and sits in its entry as the pattern says.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "startup/extractor/cache_entries.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t length = std::min<std::size_t>(data[0], size - 1);
  const std::string address(reinterpret_cast<const char*>(data) + 1, length);
  const std::string rest(reinterpret_cast<const char*>(data) + 1 + length, size - 1 - length);
  std::vector<std::string> entries;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || rest[i] == '\n') {
      entries.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  for (const auto& entry : entries) {
    const auto found = startup::extractor::package_cache(entry, address);
    if (!found) continue;
    if (found->path != entry || found->package.empty() || found->package.find('/') != std::string::npos) std::abort();
    const auto& version = found->version;
    if (version.size() < 5 || version.compare(version.size() - 4, 4, ".zip") != 0) std::abort();
    for (std::size_t i = 0; i + 4 < version.size(); ++i) {
      if (version[i] < '0' || version[i] > '9') std::abort();
    }
    if (entry.find(address + "/cache/maps/" + found->package + "/" + version) == std::string::npos) std::abort();
  }
  const auto index = startup::extractor::cache_index(entries, address);
  if (index.size() > entries.size()) std::abort();
  for (const auto& [key, cache] : index) {
    if (key != startup::extractor::lower(cache.package)) std::abort();
  }
  return 0;
}
