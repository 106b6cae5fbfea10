/*
 * Turns map names and launch arguments into start-up flags, keeping nothing between calls.
 */
#include "framework/startup/startup_conditions.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace framework {

// Case matters here, unlike below: "script" is not an app map.
bool is_app_map(std::string_view map_name) { return map_name == "Script"; }

bool wants_exit_capsule(std::string_view main_map_name) {
  std::string lower(main_map_name);
  // std::tolower is undefined for most negative values, so bytes above 127 must arrive as unsigned
  // char.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower != "app" && lower != "common";
}

StartupConditions startup_conditions(const host::StateInfo& info, const host::LaunchArgs& args) {
  return {
      .game_map_model = !is_app_map(info.map_name),
      .unit_test = args.has("unit_test"),
      .exit_capsule = wants_exit_capsule(info.main_map_name),
  };
}

}  // namespace framework
