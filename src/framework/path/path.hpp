// Path texts: the absolute-path test of each kind of platform.
#pragma once

#include <string_view>

namespace framework::path {

// On Windows a path is absolute when it holds anywhere a letter, any
// letters or digits and then ":/" (a drive or scheme prefix); elsewhere
// when it begins with "/". The empty text is never absolute.
bool is_absolute(std::string_view text, bool windows);

// The last non-empty part between slashes, backslashes counting as
// slashes; the text itself when it has no such part.
std::string_view last_part(std::string_view text);

}  // namespace framework::path
