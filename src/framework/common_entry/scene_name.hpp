// The demonstration scene a launch argument may name: a plain scene name of
// letters, digits, "_" and "-", so the argument cannot pick another module path.
#pragma once

#include <string_view>

namespace framework {

bool valid_scene_name(std::string_view name);

}  // namespace framework
