// Which optional members a state's start-up brings in, from the names the
// host tells it and its launch arguments.
#pragma once

#include <string_view>

#include "host/launch_args.hpp"
#include "host/script_state.hpp"

namespace framework {

struct StartupConditions {
  bool game_map_model = false;  // map name is not "Script" (not the startup app)
  bool unit_test = false;       // launch argument `unit_test` present
  bool exit_capsule = false;    // main map, lower-cased, is neither "app" nor "common"
};

bool is_app_map(std::string_view map_name);
bool wants_exit_capsule(std::string_view main_map_name);
StartupConditions startup_conditions(const host::StateInfo& info, const host::LaunchArgs& args);

}  // namespace framework
