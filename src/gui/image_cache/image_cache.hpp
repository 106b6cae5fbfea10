// Naming of the image cache's files: a URL's file is named by the MD5 of
// the whole URL and the URL's own extension, so different URLs never share
// a file and no text of the URL but letters and digits reaches a path.
#pragma once

#include <string>
#include <string_view>

namespace framework::image_cache {

// The folder, under the file service's root, that holds the downloads.
inline constexpr const char* kFolder = "imagecache";

// The last path segment's final "." with the letters and digits that end
// it ("a.png" gives ".png"); empty when the segment does not end so.
std::string extension_of(std::string_view url);

// The digest key of a URL (lower-case hex MD5 of all of it).
std::string key_of(std::string_view url);

// The file name of a URL in the cache folder: its key and extension.
std::string file_name_of(std::string_view url);

// Whether a property value names an image to download: the property is
// "image" and the value begins with "http".
bool is_image_url(std::string_view property, std::string_view value);

}  // namespace framework::image_cache
