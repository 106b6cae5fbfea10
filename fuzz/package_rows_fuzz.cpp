// libFuzzer target for what the updater reads from the package service:
// any update-info body splits without fault and only into lines it holds,
// and a path and name from it give folders only when those stay inside
// the update folder (no "..", nothing absolute, no NUL or backslash).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "updater/service/package_rows.hpp"

namespace {

bool inside(const std::string& relative) {
  if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string::npos ||
      relative.find('\\') != std::string::npos)
    return false;
  const auto normal = (std::filesystem::path("/update") / relative).lexically_normal().string();
  return normal.rfind("/update/", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (const auto lines = updater::split_update_info(input)) {
    for (const auto& row : lines->rows) {
      if (row.empty() || input.find(row) == std::string::npos || row.find("\r\n") != std::string::npos) std::abort();
    }
  }
  (void)updater::cache_file_name(input);
  // The first NUL byte, if any, ends the path; the rest is the name.
  const auto split = input.find('\0');
  const std::string path = input.substr(0, split);
  const std::string name = split == std::string::npos ? "p" : input.substr(split + 1);
  for (const bool server : {false, true}) {
    if (const auto folders = updater::install_folders(path, name, 1, server)) {
      if (!inside(folders->install) || !inside(folders->side) || !updater::safe_name(name)) std::abort();
    }
  }
  return 0;
}
