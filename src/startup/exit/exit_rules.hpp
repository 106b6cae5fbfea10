// The exit path's decisions, apart from the state: which question an exit
// asks, how it ends, when it returns to the lobby map, and what the release
// of Escape does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace startup::exit_path {

inline constexpr const char* kLeaveQuestion = "确认退出游戏？";
inline constexpr const char* kBackQuestion = "确认退出游戏，回到大厅？";
inline constexpr const char* kOkText = "退  出";
// The one value of the launch option `game` that still returns.
inline constexpr const char* kReturningGame = "Fenwhist";

// The text with its ASCII letters in lower case.
std::string lower(std::string_view text);

// The return rule: the map being played (the empty text when unset) is not
// "app" and the lobby map is "app", both compared in lower case.
bool returns_to_lobby(std::string_view current_map, std::string_view lobby_map);

enum class Ending {
  lobby,        // on_exit_lobby: return to the lobby or end the app
  exit_game,    // leave the game: return to the lobby or end the app
  forced_exit,  // the host's forced exit
};

struct Situation {
  bool in_game = false;        // the path from a game
  bool show_confirm = true;    // false skips the question
  std::optional<std::string> game;  // the launch option `game`
};

struct Plan {
  const char* question = nullptr;  // none: no question
  Ending ending = Ending::lobby;
};

Plan plan(const Situation& situation);

enum class Escape { toggle, ask_exit, nothing };

// On Windows and the web the dialog toggles unless the confirm dialog is
// shown or the lobby is switching; elsewhere the exit asks.
Escape on_escape(bool desktop_or_web, bool confirm_shown, bool switching);

}  // namespace startup::exit_path
