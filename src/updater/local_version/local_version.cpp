#include "updater/local_version/local_version.hpp"

#include <cmath>

namespace updater::local_version {

namespace fs = std::filesystem;

std::string client_suffix(bool mobile, const std::optional<std::string>& packet_suffix) {
  if (packet_suffix) return *packet_suffix;
  return std::string(mobile ? kMobile : kClient);
}

double whole(double version) { return std::floor(version); }

bool inside_update_folder(const fs::path& root, std::string_view folder) {
  if (folder.find('\0') != std::string_view::npos) return false;
  const fs::path given(folder);
  const fs::path full = (given.is_absolute() ? given : root / given).lexically_normal();
  const fs::path base = (root / kUpdateFolder).lexically_normal();
  auto it = full.begin();
  for (const auto& part : base) {
    if (part.empty()) continue;
    while (it != full.end() && it->empty()) ++it;
    if (it == full.end() || *it != part) return false;
    ++it;
  }
  for (; it != full.end(); ++it) {
    if (*it == "..") return false;
  }
  return true;
}

}  // namespace updater::local_version
