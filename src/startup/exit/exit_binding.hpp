// The exit path of the whole app, and the settings dialog's visibility: the
// single exit (from the dialog's exit buttons, the state message "退出" and
// the release of Escape), the return to the lobby map, the account upgrade,
// and `toggle`/`is_show`. The settings module's load calls these in its
// order of registration.
#pragma once

#include "lua/api.hpp"

namespace startup::exit_path {

// Reads the launch option `from` (the channel "vy" has an exit dialog of
// its own).
void read_launch_options(lua_State* L);

// The handler of the state message "退出" (on the lobby event
// "luaState广播") and of the game event "按键-松开"; once per state.
void register_inputs(lua_State* L);

// `exit`, `exit_game` and `on_upgrade_account` in the dialog's bind
// interface at `bind`.
void store_dialog_handlers(lua_State* L, int bind);

// `test_show_settings` on the app, and the broadcast "切换设置界面"; the
// broadcast once per state.
void register_toggles(lua_State* L);

// Pushes the settings module's table {toggle, is_show}.
void push_exports(lua_State* L);

}  // namespace startup::exit_path
