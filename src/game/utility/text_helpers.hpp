// Text helpers of the utility functions: a substring by characters and
// image paths. Plain C++.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game::utility {

// The characters (code points) i to j of the UTF-8 text `s`: a negative i
// or j counts from the end, i below 1 becomes 1, j above the count becomes
// the count, i above j gives the empty text. Nothing when `s` is not valid
// UTF-8.
std::optional<std::string> utf8_sub(std::string_view s, std::int64_t i, std::int64_t j);

// "image/<folder>/<name>.png" from "<folder>.<name>" cut at the last dot
// with a character on each side ("image/SpellIcon/<path>.png" for the
// folder "SpellIcon"); "image/<path>.png" when there is no such dot.
std::string image_path(std::string_view path);

}  // namespace game::utility
