// Selector texts: segments separated by "."; a segment that begins with
// "@" (a part tag follows) or "#" gives that character and the rest of the
// segment as two elements, any other segment one element. Empty segments
// are kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace framework::selector {

std::vector<std::string> parse_selector_text(std::string_view text);

}  // namespace framework::selector
