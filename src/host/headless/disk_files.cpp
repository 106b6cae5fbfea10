#include "host/headless/disk_files.hpp"

#include <fstream>
#include <iterator>

namespace host {

std::optional<std::string> DiskFiles::read(std::string_view path) const {
  const std::filesystem::path given(path);
  const std::filesystem::path full = given.is_absolute() ? given : root_ / given;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
  std::ifstream in(full, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return content;
}

}  // namespace host
