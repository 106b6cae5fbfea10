// The icon table: icon ids with the file names of their layers in the
// library's icon folder.
#pragma once

#include <span>
#include <string_view>

namespace controls::icons {

// An id whose two layers are its base name followed by "-主.png" and "-辅.png".
struct Named {
  std::string_view id;
  std::string_view base;
};

// An id with fixed files: a primary layer and, for some, a secondary one.
struct Fixed {
  std::string_view id;
  std::string_view primary;
  std::string_view secondary;  // empty for none
};

inline constexpr std::string_view kFolder = "image/icon/";
inline constexpr std::string_view kTransparent = "image/transparent.png";
inline constexpr std::string_view kPrimarySuffix = "-主.png";
inline constexpr std::string_view kSecondarySuffix = "-辅.png";

std::span<const Named> named_ids();
std::span<const Fixed> fixed_ids();

}  // namespace controls::icons
