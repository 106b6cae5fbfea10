// A check of a text pattern's syntax before a matcher runs it. Lua's own
// matcher finds a broken part only when a text reaches it, so a filter
// that matched nothing would pass a broken pattern silently; this check
// walks the whole pattern once, without any text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace controls::text_pattern {

// The error of a malformed pattern (in the matcher's own words), or
// nothing for a sound one. Malformed: a lone "%" at the end, an unclosed
// "[" or "(", a ")" that closes nothing, "%b" with fewer than two
// characters, "%f" without a set, a back reference to a capture that is
// not closed before it.
std::optional<std::string> pattern_error(std::string_view pattern);

}  // namespace controls::text_pattern
