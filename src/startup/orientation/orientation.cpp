/*
 * Works out the game to start and the screen direction from plain values, without touching Lua or
 * the screen.
 */
#include "startup/orientation/orientation.hpp"

#include <array>

namespace startup::orientation {

namespace {

const std::string* text_at(const host::Record& data, std::string_view key) {
  for (const auto& [name, value] : data) {
    if (name != key) continue;
    const auto* text = std::get_if<std::string>(&value);
    // The first entry with the key ends the search: an empty or non-text value gives null, and the
    // caller keeps its default.
    return text && !text->empty() ? text : nullptr;
  }
  return nullptr;
}

}  // namespace

AppChoice from_app_data(const host::Record& data, bool load_replay) {
  AppChoice choice{"app", ""};
  if (const auto* game = text_at(data, "lobby_to_start_game_name")) choice.start_game_map = *game;
  if (const auto* list = text_at(data, "to_download_list")) choice.download_list = *list;
  // Set last, so the launch argument wins over the app data; the download list is kept.
  if (load_replay) choice.start_game_map = "replay";
  return choice;
}

bool portrait_game(std::string_view game) {
  constexpr std::array<std::string_view, 3> kPortrait = {"Pellork", "Maltrune", "app"};
  for (auto name : kPortrait) {
    if (game == name) return true;
  }
  return false;
}

bool target_landscape(std::string_view game, bool portrait_argument) {
  return !(portrait_game(game) || portrait_argument);
}

}  // namespace startup::orientation
