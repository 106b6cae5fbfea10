// What the startup state takes from the host's app data at its start, and
// the screen orientation the game to start needs.
#pragma once

#include <string>
#include <string_view>

#include "host/value.hpp"

namespace startup::orientation {

struct AppChoice {
  std::string start_game_map;  // the game the lobby map is asked to start
  std::string download_list;   // extra packages, separated by ";"
};

// From the app data's `lobby_to_start_game_name` and `to_download_list`: a
// text of at least one byte counts, any other value is absent. The game is
// "app" by default and "replay" with the launch argument `load_replay`.
AppChoice from_app_data(const host::Record& data, bool load_replay);

// "Pellork", "Maltrune" and "app", compared exactly.
bool portrait_game(std::string_view game);

// Landscape unless the game is a portrait one or `portrait` is given.
bool target_landscape(std::string_view game, bool portrait_argument);

// Whether a resolution agrees with the orientation: landscape is wider
// than high, so a square screen is portrait here.
inline bool agrees(bool landscape, double width, double height) { return (width > height) == landscape; }

}  // namespace startup::orientation
