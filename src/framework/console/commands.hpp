// The developer console's commands, in the order of their buttons: what
// each does and what it takes. Typed input only ever picks one of these.
#pragma once

#include <string>
#include <vector>

#include "host/dev_tools.hpp"

namespace framework::console {

enum class Action {
  clear_cache,         // the broadcast that clears the update folder
  close_panel,
  used_space,          // the mini-game's used space, in the confirm dialog
  reload,              // hot reload
  map,                 // (name) the lobby client's test map
  toggle_console,      // the input line's toggle
  upload_logs,         // the log uploads (not in this build)
  exit,                // the state message "退出" through the lobby wrapper
  engine_exit,         // ends the app
  render_quality,      // the host's render quality `fixed[0]`
  get_render_quality,  // logs it
  dev_switch,          // the host switch `which`: `fixed` values, then `takes` given ones
  script,              // (text) runs it as script text
};

struct Command {
  std::string name;
  Action action;
  host::DevSwitch which = host::DevSwitch::skin_type;
  std::vector<double> fixed{};
  int takes = 0;       // arguments passed on to the switch
  bool flag = false;   // the one argument is a flag (true = 1, else 0)
};

// The commands of a state; the used-space command only in the mini-game
// build.
std::vector<Command> console_commands(bool mini_game);

}  // namespace framework::console
