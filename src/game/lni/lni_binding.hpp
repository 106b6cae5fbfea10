// LNI text into records: a file's sections applied to the records, the
// defaults and the enumerations of its library.
#pragma once

#include <string_view>

#include "lua/api.hpp"

namespace game::lni {

// Parses `text` and applies it: a section "default" sets defaults, a
// section "enum" sets enumeration entries, any other section is a record
// of that name (made with copies of the defaults when missing, its fields
// set over it when present). Bare names as values read the enumerations.
// `records`, `defaults` and `enums` are stack indices of tables. Raises
// with the file key and the line on malformed text.
void apply(lua_State* L, std::string_view text, std::string_view file, int records, int defaults,
           int enums);

}  // namespace game::lni
