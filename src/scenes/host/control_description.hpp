// A control description as the raw host scenes send it, a JSON text, turned
// into the host's creation records: the control and its `children` in
// order, each under its parent, every other key a property.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/controls.hpp"

namespace scenes {

// Descriptions nest no deeper than this (objects and lists counted alike).
inline constexpr int kMaxDescriptionDepth = 32;

// The records of `json` under `parent` (empty for the root). Throws
// std::runtime_error for a text that is no JSON object, nests too deep,
// or names a control without a text `id`.
std::vector<host::ControlRecord> control_records(std::string_view json, const std::string& parent);

// A JSON text as a host value (a record for an object or a list). Throws as
// above.
host::ControlValue control_value(std::string_view json);

}  // namespace scenes
