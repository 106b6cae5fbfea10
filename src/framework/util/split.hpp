// Splitting a text into the runs between separator characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace framework::util {

// The non-empty runs of characters other than `separator`, in order; when
// there is none, the whole text alone (so the empty text gives one empty
// text).
std::vector<std::string> split(std::string_view text, char separator);

}  // namespace framework::util
