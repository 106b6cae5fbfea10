// The module names of the demonstration and self-check scenes' native side.
#pragma once

namespace scenes::module_names {

inline constexpr const char* host = "host";

}  // namespace scenes::module_names
