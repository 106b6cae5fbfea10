// A plain value crossing between a state and a host service that takes or
// gives loose values (request arguments and answers, statistic records):
// nothing, a boolean, an integer, a real or a text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "lua/api.hpp"

namespace host {

using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
using Values = std::vector<Value>;
// Named values, in the order given.
using Record = std::vector<std::pair<std::string, Value>>;

// The text form of a value as Lua's tostring gives it ("nil" for nothing).
std::string text_of(const Value& value);

void push_value(lua_State* L, const Value& value);

// The value at `index`; throws std::invalid_argument for any other kind of
// Lua value (a table, a function).
Value value_at(lua_State* L, int index);

}  // namespace host
