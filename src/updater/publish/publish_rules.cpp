/*
 * Judges a path by its parts, first as text and then through leads_out, and names archives by
 * plain joining.
 */
#include "updater/publish/publish_rules.hpp"

#include "framework/isolation/sandbox_paths.hpp"

namespace updater::publish {

namespace fs = std::filesystem;

bool inside(std::string_view path, const fs::path& folder) {
  std::string text(path);
  for (char& c : text)
    if (c == '\\') c = '/';
  const fs::path given(text);
  for (const auto& part : given)
    if (part == "..") return false;
  const fs::path base = folder.lexically_normal();
  const fs::path relative = given.lexically_normal().lexically_relative(base);
  // With folder /u/map, /u/map2/a becomes ../map2/a and is refused; a path that is not absolute
  // gives an empty result.
  if (relative.empty() || *relative.begin() == "..") return false;
  return !framework::isolation::leads_out(base, relative.generic_string());
}

std::string zip_path_of(std::string_view folder, std::string_view time) {
  return std::string(folder) + std::string(time) + ".zip";
}

}  // namespace updater::publish
