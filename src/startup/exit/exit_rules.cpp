#include "startup/exit/exit_rules.hpp"

namespace startup::exit_path {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool returns_to_lobby(std::string_view current_map, std::string_view lobby_map) {
  return lower(current_map) != "app" && lower(lobby_map) == "app";
}

Plan plan(const Situation& s) {
  Plan p;
  if (s.show_confirm) p.question = s.in_game && !s.game ? kBackQuestion : kLeaveQuestion;
  if (s.game && *s.game != kReturningGame) p.ending = Ending::forced_exit;
  else p.ending = s.in_game ? Ending::exit_game : Ending::lobby;
  return p;
}

Escape on_escape(bool desktop_or_web, bool confirm_shown, bool switching) {
  if (!desktop_or_web) return Escape::ask_exit;
  return confirm_shown || switching ? Escape::nothing : Escape::toggle;
}

}  // namespace startup::exit_path
