/*
 * Derives a cached picture's file name from its URL by string work and a digest alone, without
 * touching the disk or the network.
 */
#include "gui/image_cache/image_cache.hpp"

#include <cctype>

#include "host/digest.hpp"

namespace framework::image_cache {

std::string extension_of(std::string_view url) {
  const auto slash = url.find_last_of('/');
  const std::string_view segment = slash == std::string_view::npos ? url : url.substr(slash + 1);
  // Scans back over letters and digits to whatever stops them: "a.png?x=1" stops at "=", not ".",
  // so it has no extension.
  size_t end = segment.size();
  while (end > 0 && std::isalnum(static_cast<unsigned char>(segment[end - 1]))) --end;
  if (end == 0 || end == segment.size() || segment[end - 1] != '.') return {};
  return std::string(segment.substr(end - 1));
}

std::string key_of(std::string_view url) { return host::md5_hex(url); }

std::string file_name_of(std::string_view url) { return key_of(url) + extension_of(url); }

bool is_image_url(std::string_view property, std::string_view value) {
  // A case-sensitive prefix test, so "https" URLs pass too.
  return property == "image" && value.starts_with("http");
}

}  // namespace framework::image_cache
