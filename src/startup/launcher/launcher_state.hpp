// What the launcher's files share: its private flags, kept natively for
// the life of the state, and the small writes every part of it makes (the
// start page's keys, the log, its globals, the account's calls).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/script_state.hpp"
#include "lobby/disconnect/recovery_rules.hpp"
#include "lua/anchors.hpp"
#include "lua/api.hpp"
#include "startup/launcher/launch_config.hpp"

namespace startup {

struct Launcher {
  bool loaded = false;
  launch::Moment moment = launch::Moment::after_press_button;
  bool res_update_ready = false;      // RES_UPDATE_READY
  bool need_reconnect = true;         // NEED_RECONNECT
  bool is_logind = false;             // IS_LOGIND
  bool login_success = false;         // LOGIN_SUCCESS
  bool need_relogin = false;          // NEED_RELOGIN
  bool start_game = false;            // START_GAME
  bool is_logout = false;             // IS_LOGOUT
  bool map_load_finish = false;       // MAP_LOAD_FINISH
  bool map_prepare_to_enter = false;  // MAP_PREPARE_TO_ENTER
  bool protocol = true;               // the user agreement is accepted
  // The mirror of the global ENTRANCE_CONNECTED, which only the launcher
  // writes.
  bool entrance_connected = false;
  // A login the user chose on the start page is awaiting its reply.
  bool chosen_login = false;
  // The launcher's logins through the account record: one at a time.
  lobby::disconnect::LoginDesk desk;
  // The pending reconnect's timer (0: none).
  int reconnect_timer = 0;
  // The packages every update run brings up to date, built at load.
  std::vector<std::string> packages;
  // An update run is under way; a re-download asked meanwhile waits for
  // the run to reach its next step (`redownload_asked`).
  bool update_running = false;
  bool redownload_asked = false;
  // The one-time "开始游戏" handler of a rejoin, while it is registered.
  std::optional<std::size_t> rejoin_slot;
  lua::Anchors anchors;
};

inline Launcher& launcher(lua_State* L) { return host::ScriptState::of(L).data<Launcher>(); }
inline host::ScriptState& state_of(lua_State* L) { return host::ScriptState::of(L); }
inline const host::Services& services(lua_State* L) { return state_of(L).services(); }

namespace launcher_support {

bool is(lua_State* L, const char* predicate);
void info(lua_State* L, const std::string& text);
std::optional<std::string> argument(lua_State* L, const char* name);
void set_page_text(lua_State* L, const char* key, const std::string& value);
void set_page_flag(lua_State* L, const char* key, bool on);
void set_global_flag(lua_State* L, const char* name, bool on);
// Calls the member `name` of the module `module` with the `nargs` values on
// top and keeps `results` results.
void call_module(lua_State* L, const char* module, const char* name, int nargs, int results);
// Shows the notice toast with `text`.
void notice(lua_State* L, const std::string& text);
// The broadcast `name` with no values.
void broadcast(lua_State* L, const char* name);
// The account's login (a token login when the record allows one, else a
// guest login), unless one of the launcher's is awaiting its reply.
void login(lua_State* L);

}  // namespace launcher_support

// The start state's evaluation (start_binding): the entrance connection,
// the login flow and the update's end call it.
void evaluate_start_state(lua_State* L);

// The body of a coroutine: when NEED_CHECK_MAP is set, clears it and runs
// the package update.
int update_when_needed(lua_State* L);

}  // namespace startup
