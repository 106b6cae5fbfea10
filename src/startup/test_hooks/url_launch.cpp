/*
 * Starts a game named by a URL event while the app is already running. The event handler drops
 * requests that need no launch, and a coroutine then waits for the lobby login and asks the score
 * service whether the game exists. The answer comes back through a global Lua table and is matched
 * to its game by request id. A known game is put into the launch arguments and the scripts are
 * reloaded; otherwise a dialog tells the user why not. The service has to be attached to the
 * script state before a query is sent, which the install step does.
 */
#include "startup/test_hooks/url_launch.hpp"

#include <cstdint>
#include <map>
#include <string>

#include "framework/co/co_binding.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/module_names.hpp"
#include "gui/confirm/confirm_binding.hpp"
#include "host/script_state.hpp"
#include "lobby/lobby/lobby_state.hpp"
#include "lobby/modules.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/launcher/launcher_state.hpp"

namespace startup::test_hooks {

namespace {

constexpr const char* kReadOnlyMap = "readonly";  // the score service's read-only map handle
constexpr std::int64_t kQueryKind = 4;            // passed through as the service defines it
constexpr const char* kOkText = "确定";

// The queries on their way, by id, with the game each asks about.
struct UrlLaunch {
  UrlLaunch() = default;
  // Not copyable, because each copy's destructor would detach the same state from the service.
  UrlLaunch(const UrlLaunch&) = delete;
  UrlLaunch& operator=(const UrlLaunch&) = delete;
  ~UrlLaunch() {
    if (scores && state) scores->detach(*state);
  }
  host::ScoreService* scores = nullptr;
  host::ScriptState* state = nullptr;
  // An entry lives from the query until its answer; an answer whose id is not here is ignored.
  std::map<host::RequestId, std::string> pending;
};

UrlLaunch& url_launch(lua_State* L) { return host::ScriptState::of(L).data<UrlLaunch>(); }
using launcher_support::info;

// Reads the flag afresh from the lobby's record at each call; a missing field counts as not logged
// in. The pop removes both the flag and the record.
bool logined(lua_State* L) {
  lobby::push_record(L);
  lua_getfield(L, -1, "logined");
  const bool on = lua_toboolean(L, -1);
  lua_pop(L, 2);
  return on;
}

// The message in the confirm dialog, in a coroutine; either button only
// closes it and the app keeps running.
int after_message(lua_State*, int, lua_KContext) { return 0; }

int show_message(lua_State* L) {
  lua_settop(L, 1);
  host::ScriptState::of(L).load(L, framework::module_names::confirm);
  lua_pushcfunction(L, lua::fn<framework::confirm::ask>);
  // Puts the function below the message already in slot 1, giving the order function, message,
  // button text that the call needs.
  lua_insert(L, 1);
  lua_pushstring(L, kOkText);
  return lua::call<after_message>(L, 2, 1, 0);
}

// Runs the dialog in its own coroutine, because asking has to wait for a button while the caller
// returns at once.
void end_with(lua_State* L, const char* message) {
  lua_pushcfunction(L, lua::fn<show_message>);
  lua_pushstring(L, message);
  framework::start_coroutine(L, 1);
}

// After two frames: the launch arguments of the game, then the reload.
int reload_k(lua_State* L, int, lua_KContext frames) {
  lua_settop(L, 1);
  // The context counts the frames slept: 0 and 1 sleep again, 2 goes on. The game's name stays in
  // slot 1 throughout.
  if (frames < 2) {
    lua_pushcfunction(L, lua::fn<framework::co_sleep_one_frame>);
    return lua::call<reload_k>(L, 0, 0, frames + 1);
  }
  const std::string game(lua::to_view(L, 1));
  // The arguments are set before the reload, so that the reloaded scripts find the game in them.
  services(L).args.add("game", game);
  services(L).args.add("url_launch", "");
  host::ScriptState::of(L).reload_scripts();
  return 0;
}

int reload_body(lua_State* L) { return reload_k(L, LUA_OK, 0); }

void launch(lua_State* L, const std::string& game) {
  info(L, "[scheme] game exists");
  // The running game is left at once, but the reload comes frames later, so the score callback
  // that led here can return first.
  if (host::LobbyClient* client = services(L).lobby) client->leave_game();
  services(L).app.switch_orientation(false);
  lua_pushcfunction(L, lua::fn<reload_body>);
  lua::push(L, game);
  framework::start_coroutine(L, 1);
}

// score_events.on_read_only_scores (id, outcome, value)
int on_scores(lua_State* L) {
  if (!lua_isinteger(L, 1)) return 0;
  auto& pending = url_launch(L).pending;
  const auto it = pending.find(lua_tointeger(L, 1));
  if (it == pending.end()) return 0;
  // Copied before the erase, which destroys the string in the map.
  const std::string game = it->second;
  pending.erase(it);
  const std::string_view outcome = lua_type(L, 2) == LUA_TSTRING ? lua::to_view(L, 2) : "";
  if (outcome == "ok") {
    bool exists = false;
    // The game exists when the answer's table has its name as a key, whatever the value: {foo = 0}
    // is enough for the game foo. An answer that is not a table counts as the game not existing.
    if (lua_istable(L, 3)) {
      lua::push(L, game);
      exists = lua_rawget(L, 3) != LUA_TNIL;
      lua_pop(L, 1);
    }
    if (exists) return launch(L, game), 0;
    info(L, "[scheme] game not exists");
    end_with(L, "游戏不存在");
  } else if (outcome == "error") {
    const lua_Integer code = lua_isinteger(L, 3) ? lua_tointeger(L, 3) : -1;
    info(L, "[scheme] game fetch failed: " + std::to_string(code));
    // Any outcome other than "ok" and "error", even a missing one, is handled as a timeout below.
    end_with(L, "获取游戏信息失败");
  } else {
    info(L, "[scheme] fetch timeout");
    end_with(L, "获取游戏信息超时");
  }
  return 0;
}

void query(lua_State* L, const std::string& game) {
  auto& u = url_launch(L);
  // A host without a score service gives the user the same message as a failed query.
  if (!u.scores) {
    info(L, "[scheme] no score service");
    end_with(L, "获取游戏信息失败");
    return;
  }
  const host::RequestId id = u.scores->query_read_only(*u.state, kReadOnlyMap, kQueryKind, game);
  u.pending[id] = game;
}

// One frame, then one more for every frame the lobby login is not in.
int wait_login_k(lua_State* L, int, lua_KContext first) {
  lua_settop(L, 1);
  // The context is 1 on the first entry and 0 after each sleep, so one frame passes even when the
  // login is already in. If the login comes during the third sleep, the waiting line has been
  // logged twice. There is no limit on the wait.
  if (first != 0 || !logined(L)) {
    if (first == 0) info(L, "[scheme] waiting for login finish");
    lua_pushcfunction(L, lua::fn<framework::co_sleep_one_frame>);
    return lua::call<wait_login_k>(L, 0, 0, 0);
  }
  query(L, std::string(lua::to_view(L, 1)));
  return 0;
}

int wait_login_body(lua_State* L) { return wait_login_k(L, LUA_OK, 1); }

// on_url_launch_game (trigger, game name)
int on_url_launch_game(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  const std::string game(lua::to_view(L, 2));
  info(L, "[scheme] try start game " + game);
  lua_getglobal(L, "LOBBY_MAP");
  // The global may be unset, so its type is checked before it is compared with the requested game.
  const bool lobby_map = lua_type(L, -1) == LUA_TSTRING && lua::to_view(L, -1) == game;
  lua_pop(L, 1);
  if (lobby_map) {
    info(L, "[scheme] cant launch lobby map");
    return 0;
  }
  const auto& args = services(L).args;
  // A request for the game already in the launch arguments would just restart it, so it ends here.
  if (args.has("game") && args.value("game") == game) {
    info(L, "[scheme] playing the same one");
    return 0;
  }
  lua_pushcfunction(L, lua::fn<wait_login_body>);
  lua::push(L, game);
  framework::start_coroutine(L, 1);
  return 0;
}

}  // namespace

void install_url_launch(lua_State* L) {
  auto& u = url_launch(L);
  // The state pointer marks the first call; later calls do not attach to the service again. It is
  // set even when the host has no score service, and scores then stays null.
  if (!u.state) {
    u.state = &host::ScriptState::of(L);
    u.scores = services(L).scores;
    if (u.scores) u.scores->attach(*u.state);
  }
  host::ScriptState::of(L).load(L, lobby::module_names::lobby);
  // An existing table is reused, so handlers that others have put into it stay. A new one is
  // duplicated because lua_setglobal consumes one copy and the field below needs the other.
  if (lua_getglobal(L, "score_events") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "score_events");
  }
  lua::push<on_scores>(L);
  lua_setfield(L, -2, "on_read_only_scores");
  lua_pop(L, 1);
  lua::push<on_url_launch_game>(L);
  // The same function serves as a global and as the event's listener, so one copy is kept for the
  // registration.
  lua_pushvalue(L, -1);
  lua_setglobal(L, "on_url_launch_game");
  framework::events::on_game_event(L, "url启动游戏");
}

}  // namespace startup::test_hooks
