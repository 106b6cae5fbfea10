/*
 * Takes the launcher from its start page into a running map. `evaluate_start_state` sets the page
 * and then asks, through `rejoin_offer`, whether a broken-off game can be rejoined; `arm` makes
 * the touch live when there is none, or after a refused or failed rejoin. `start_game` checks the
 * launcher's flags and sends the quick start, and its `start_game` flag blocks a second one until
 * a failed answer or the "开始游戏" event clears it. Lobby requests run in coroutines as `_k`
 * functions, where step 0 is the first entry and step 1 the return from the call. The map handlers
 * share `map_load_finish` and `map_prepare_to_enter`.
 */
#include "startup/launcher/start_binding.hpp"

#include <string>

#include "framework/co/co_binding.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/logging.hpp"
#include "framework/timer/timer_binding.hpp"
#include "host/script_state.hpp"
#include "host/value.hpp"
#include "lobby/account/account_binding.hpp"
#include "lobby/lobby/lobby_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/extractor/cache_entries.hpp"
#include "startup/launcher/launcher_state.hpp"
#include "startup/module_names.hpp"
#include "startup/start_page/page_parts.hpp"

namespace startup {

namespace start {

namespace {

using namespace launcher_support;

constexpr const char* kArmedText = "轻触进入游戏~";
constexpr const char* kAtOnceText = "加载中 ...";
constexpr const char* kAtOnceGame = "Drovask";
// Handed to the can_reconnect_timeout request as its one argument.
constexpr double kRejoinQueryMs = 1000;
constexpr double kShadeMs = 1000;
constexpr double kLoadingHiddenMs = 100;

// Without a `game` argument the optional is empty and compares unequal, so the start waits for a
// touch.
bool starts_at_once(lua_State* L) { return argument(L, "game") == kAtOnceGame; }

// Takes the place of the start while packages are still updating, so a touch calls something
// harmless to the flow.
int do_nothing(lua_State*) { return 0; }

// `set_bind` reads the callback at -1 and leaves it there, hence the pop that balances the stack.
void store_start(lua_State* L, lua_CFunction callback) {
  lua_pushcfunction(L, callback);
  start_page::set_bind(L, "on_start_game", -1);
  lua_pop(L, 1);
}

// The global `name` as a text, nothing when it is no text.
std::optional<std::string> global_text(lua_State* L, const char* name) {
  std::optional<std::string> text;
  // The type is tested before the conversion, so a number in the global counts as no text. The pop
  // below is due either way, because lua_getglobal pushes nil for a missing global.
  if (lua_getglobal(L, name) == LUA_TSTRING) text = lua::to_text(L, -1);
  lua_pop(L, 1);
  return text;
}

// Pushes the waiting form of the lobby wrapper's request `name`.
void push_waiting_request(lua_State* L, const char* name) {
  lobby::push_function(L, lobby::kRequestFunctions, name);
  framework::wrap_waiting(L);
}

// The code of a lobby answer at `index`: a whole number, else -1.
lua_Integer code_at(lua_State* L, int index) {
  // lua_tointegerx also accepts 3.0 and "3"; nil, 1.5 or a table leave `is_integer` at 0 and give
  // -1. Since 0 means success, a missing answer thus counts as a failure.
  int is_integer = 0;
  const lua_Integer code = lua_tointegerx(L, index, &is_integer);
  return is_integer ? code : -1;
}

// Arms the start touch: the start under `on_start_game`, then the start at
// once for the game that starts so, else the touch's text.
void arm(lua_State* L) {
  // Stored before the call below, so a touch can still start the game when the start at once stops
  // at one of its guards.
  store_start(L, lua::fn<start_game>);
  if (starts_at_once(L)) {
    set_page_text(L, "click_anywhere_start_text", kAtOnceText);
    lua_pushcfunction(L, lua::fn<start_game>);
    lua_call(L, 0, 0);
  } else {
    set_page_text(L, "click_anywhere_start_text", kArmedText);
  }
}

// ---- the rejoin offer ------------------------------------------------------------

// Calls CreateAndGetReconnectPanel with the seven values on top.
void reconnect_panel(lua_State* L) {
  lua_pushcfunction(L, lua::fn<start_page::CreateAndGetReconnectPanel>);
  // The function was pushed above its seven arguments; -8 moves it beneath them, where lua_call
  // expects it.
  lua_insert(L, -8);
  lua_call(L, 7, 0);
}

// The one-time "开始游戏" handler of a rejoin (code); upvalue 1: the map.
int rejoined_start(lua_State* L) {
  // Forgotten before the code is looked at: this handler is registered for one call, and
  // `remove_rejoin_handler` must find no stale slot afterwards.
  launcher(L).rejoin_slot.reset();
  if (code_at(L, 1) != 0) return 0;
  const std::string map = lua::to_text(L, lua_upvalueindex(1));
  // True asks for landscape: "Pellork" is a portrait map and passes false, a map outside that list
  // passes true.
  services(L).app.switch_orientation(!portrait_map(map));
  return 0;
}

// Without a slot this does nothing, so it can run before a rejoin as well as after a failed one.
// Removing the handler hands back the anchor that kept its function alive, which has to be
// released here.
void remove_rejoin_handler(lua_State* L) {
  auto& l = launcher(L);
  if (!l.rejoin_slot) return;
  auto& s = lobby::lobby_state(L);
  if (const auto held = s.events.remove("开始游戏", *l.rejoin_slot); held && *held) s.anchors.release(L, *held);
  l.rejoin_slot.reset();
}

// "重新连接", in a coroutine; upvalue 1: the map.
int rejoin_k(lua_State* L, int, lua_KContext step) {
  if (step == 0) {
    // A handler left from an earlier click goes first, so two rejoins cannot both switch the
    // orientation. The new one is added before the request is sent, so a game start that arrives
    // ahead of the answer still finds it.
    remove_rejoin_handler(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua::push<rejoined_start>(L, 1);
    launcher(L).rejoin_slot = lobby::add_handler(L, lobby::lobby_state(L).events, "开始游戏", -1, true);
    lua_settop(L, 0);
    push_waiting_request(L, "reconnect");
    return lua::call<rejoin_k>(L, 0, 1, 1);
  }
  // An answer that is no whole number reads as -1 and lands here too: the handler is taken back
  // and the player gets the ordinary start instead.
  if (code_at(L, -1) != 0) {
    remove_rejoin_handler(L);
    arm(L);
  }
  return 0;
}

// Enters the continuation function by hand at step 0; the last argument of `lua::call` is the step
// at which it is entered again.
int rejoin_body(lua_State* L) { return rejoin_k(L, LUA_OK, 0); }

int on_rejoin_click(lua_State* L) {
  // The map travels from the click's closure to the coroutine's as upvalue 1, because the
  // coroutine is started with no arguments.
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushcclosure(L, lua::fn<rejoin_body>, 1);
  framework::start_coroutine(L, 0);
  return 0;
}

// "退出游戏", in a coroutine.
int give_up_k(lua_State* L, int, lua_KContext step) {
  if (step == 0) {
    set_page_text(L, "click_anywhere_start_text", "正在和游戏断开连接~");
    push_waiting_request(L, "cancel_reconnect");
    return lua::call<give_up_k>(L, 0, 1, 1);
  }
  // The answer to the cancel is not read: whatever it was, the flow goes on to arm the touch.
  host::LobbyClient* client = services(L).lobby;
  std::string lobby_map;
  // A missing client, or one that does not offer the call, leaves the name empty, and the window
  // keeps its size and orientation.
  if (client && client->offers("lobby_map_name")) lobby_map = client->lobby_map_name();
  // Compared in lower case, so "App" matches as well. The window then gets a portrait size and
  // keeps its present fullscreen state.
  if (extractor::lower(lobby_map) == "app") {
    auto& app = services(L).app;
    app.set_screen_size(414, 897, app.is_fullscreen());
    app.switch_orientation(false);
  }
  arm(L);
  return 0;
}

int give_up_body(lua_State* L) { return give_up_k(L, LUA_OK, 0); }

int on_give_up_click(lua_State* L) {
  lua_pushcfunction(L, lua::fn<give_up_body>);
  framework::start_coroutine(L, 0);
  return 0;
}

// In a coroutine: the query, then the dialog or the armed touch.
int offer_k(lua_State* L, int, lua_KContext step) {
  if (step == 0) {
    push_waiting_request(L, "can_reconnect_timeout");
    lua_pushnumber(L, kRejoinQueryMs);
    return lua::call<offer_k>(L, 1, 3, 1);
  }
  // Three results were requested, so they fill the top three slots: with a top of 3, `base` is 1
  // for the code, 2 holds whether a game is waiting and 3 its map.
  const int base = lua_gettop(L) - 2;
  const bool yes = code_at(L, base) == 0 && lua_toboolean(L, base + 1);
  const std::string map = lua_type(L, base + 2) == LUA_TSTRING ? lua::to_text(L, base + 2) : std::string();
  const auto game = argument(L, "game");
  // A map called "app" is not offered, and a `game` argument narrows the offer to that game: with
  // "Maltrune" given, a waiting "Pellork" is passed over.
  if (yes && lua_type(L, base + 2) == LUA_TSTRING && map != "app" && (!game || map == *game)) {
    lua::push(L, map);
    // Takes the map off the stack as its upvalue, so exactly seven values remain for the panel:
    // two handlers, three texts and two flags.
    lua::push<on_rejoin_click>(L, 1);
    lua::push<on_give_up_click>(L);
    lua_pushstring(L, "您已与游戏断开连接");
    lua_pushstring(L, "重新连接");
    lua_pushstring(L, "退出游戏");
    lua_pushboolean(L, true);
    lua_pushboolean(L, false);
    reconnect_panel(L);
    // The touch is not armed yet. That is left to the dialog's handlers: giving up arms it, and so
    // does a rejoin that fails.
    return 0;
  }
  // Five nils and two flags make up the seven values again, with the flags reversed from the
  // dialog's.
  for (int i = 0; i < 5; ++i) lua_pushnil(L);
  lua_pushboolean(L, false);
  lua_pushboolean(L, true);
  reconnect_panel(L);
  arm(L);
  return 0;
}

int offer_body(lua_State* L) { return offer_k(L, LUA_OK, 0); }

void rejoin_offer(lua_State* L) {
  const auto& l = launcher(L);
  // Without a login, or with a new one due, neither the query nor the arming takes place.
  if (!l.is_logind || l.need_relogin) return;
  lua_pushcfunction(L, lua::fn<offer_body>);
  framework::start_coroutine(L, 0);
}

// ---- the start -----------------------------------------------------------------

// The quick start's answer (code); upvalue 1: the map.
int quick_start_answered(lua_State* L) {
  const lua_Integer code = code_at(L, 1);
  const std::string map = lua::to_text(L, lua_upvalueindex(1));
  // Sent for successes and failures alike, before the code is judged.
  services(L).statistics.send("join_middle_game_gstat", host::Record{{"guest_id", lobby::account_guest_id(L)},
                                                                     {"error_code", std::int64_t{code}},
                                                                     {"map_name", map}});
  // A failure frees the flag for another try. After a success it stays set for `on_game_start` to
  // clear, so touches in between send no second quick start.
  if (code != 0) {
    launcher(L).start_game = false;
    set_page_text(L, "click_anywhere_start_text", "错误码" + std::to_string(code) + "，请稍后重试");
  }
  return 0;
}

// ---- "开始游戏" ----------------------------------------------------------------

int shade_due(lua_State* L) {
  set_page_flag(L, "shade_show", false);
  return 0;
}

// Runs in a coroutine so that the message can wait for the player; the app exits at step 1, after
// `message` has returned.
int busy_k(lua_State* L, int, lua_KContext step) {
  if (step == 0) {
    state_of(L).load_module(L, framework::module_names::confirm);
    lua_getfield(L, -1, "message");
    lua_remove(L, -2);
    lua_pushstring(L, "服务器繁忙，请稍后再试");
    return lua::call<busy_k>(L, 1, 0, 1);
  }
  services(L).app.exit();
  return 0;
}

int busy(lua_State* L) { return busy_k(L, LUA_OK, 0); }

// "开始游戏" (error code)
int on_game_start(lua_State* L) {
  // Cleared for either outcome, so that the player can start again later.
  launcher(L).start_game = false;
  const lua_Integer code = code_at(L, 1);
  if (code == 0) {
    set_page_flag(L, "login", false);
    set_page_flag(L, "shade_show", true);
    lua::push<shade_due>(L);
    // The callback is passed by its stack index; it and the value that `push_wait` leaves above it
    // are then popped.
    framework::timers::push_wait(L, kShadeMs, lua_gettop(L));
    lua_pop(L, 2);
    return 0;
  }
  const int type = lua_type(L, 1);
  // Shows the value as it arrived where it can: "abc" is shown as such although its code is -1,
  // while nil is shown as -1.
  const std::string shown = type == LUA_TNUMBER || type == LUA_TSTRING ? lua::to_text(L, 1) : std::to_string(code);
  notice(L, "进入游戏失败，错误码" + shown);
  // Codes -1, 1 and 2 leave the player on the page; from 3 on the busy message follows, and then
  // the exit.
  if (code > 2) {
    lua_pushcfunction(L, lua::fn<busy>);
    framework::start_coroutine(L, 0);
  }
  return 0;
}

// "请求开始游戏"
int on_start_request(lua_State* L) {
  info(L, "用户点击了 user_info_button");
  // Looked up at the time of the request, so it runs whichever of `do_nothing` and `start_game` is
  // stored just then.
  start_page::push_bind(L, "on_start_game");
  if (lua_isfunction(L, -1)) lua_call(L, 0, 0);
  else lua_pop(L, 1);
  return 0;
}

// ---- map loading ----------------------------------------------------------------

int loading_due(lua_State* L) {
  set_page_flag(L, "loading", false);
  return 0;
}

void hide_loading_after(lua_State* L, double ms) {
  lua::push<loading_due>(L);
  framework::timers::push_wait(L, ms, lua_gettop(L));
  lua_pop(L, 2);
}

// A number becomes its text and any other non-text an empty one, so the log lines can be joined
// without a check.
std::string text_at(lua_State* L, int index) {
  const int type = lua_type(L, index);
  return type == LUA_TSTRING || type == LUA_TNUMBER ? lua::to_text(L, index) : std::string();
}

// Game events: (trigger, values...).
int on_map_load(lua_State* L) {
  info(L, "加载地图 => " + text_at(L, 2));
  // The value itself goes into the global, not the text form used for the log.
  lua_pushvalue(L, 2);
  lua_setglobal(L, "CURRENT_MAP");
  set_page_flag(L, "login", false);
  set_page_flag(L, "loading", true);
  call_module(L, framework::module_names::console, "hide", 0, 0);
  return 0;
}

int on_map_loading(lua_State* L) {
  const std::string stage = text_at(L, 2);
  info(L, "加载地图进度 <==> [" + stage + "][" + text_at(L, 3) + "]");
  services(L).statistics.send("loading", stage);
  set_page_text(L, "loading_text", stage_text(stage));
  set_page_flag(L, "loading_icon_show", true);
  set_page_flag(L, "loading_panel_show", true);
  return 0;
}

int on_map_loaded(lua_State* L) {
  info(L, "加载地图完成 <==> [" + text_at(L, 2) + "]");
  // Set before the timer starts, so a "map_prepare_to_enter" that arrives during the 100 ms
  // already finds the map loaded and hides the screen sooner.
  launcher(L).map_load_finish = true;
  hide_loading_after(L, kLoadingHiddenMs);
  return 0;
}

int on_map_unload(lua_State* L) {
  info(L, "卸载地图 <= " + text_at(L, 2));
  set_page_flag(L, "loading", true);
  set_page_flag(L, "loading_panel_show", true);
  set_page_text(L, "loading_text", "加载中 ...");
  set_page_flag(L, "loading_icon_show", true);
  // Both flags fall with the map, so the next one has to report its loading and its readiness
  // anew.
  launcher(L).map_load_finish = false;
  launcher(L).map_prepare_to_enter = false;
  return 0;
}

int on_back_to_lobby(lua_State* L) {
  for (const char* key : {"background_image", "background_image2"}) {
    // Setting nil takes back the pictures that `on_map_to_enter` put under these two keys.
    lua_pushnil(L);
    start_page::set_bind(L, key, -1);
    lua_pop(L, 1);
  }
  return 0;
}

// State messages: (data).
int on_prepare_to_enter(lua_State* L) {
  auto& l = launcher(L);
  l.map_prepare_to_enter = true;
  // A message that comes before the map has loaded just leaves its flag; the timer of
  // `on_map_loaded` then hides the screen.
  if (l.map_load_finish) {
    lua_pushcfunction(L, lua::fn<framework::timers::next>);
    lua::push<loading_due>(L);
    lua_call(L, 1, 0);
  }
  return 0;
}

// "map_to_enter" {map_name}: a map's scripts name it, so only a plain name
// reaches the image search path.
int on_map_to_enter(lua_State* L) {
  std::string map;
  // The table test comes first because indexing another kind of value could raise an error.
  if (lua_type(L, 1) == LUA_TTABLE && lua_getfield(L, 1, "map_name") == LUA_TSTRING) map = lua::to_text(L, -1);
  if (!host::valid_map_name(map)) {
    framework::log_line(L, host::Level::warn, "map_to_enter: 地图名不合法, 已忽略");
    return 0;
  }
  // The folder is registered before a picture refers to it: for "Pellork" that is
  // "maps/Pellork/ui", and the picture becomes "@Pellork/image/start_loading.png".
  services(L).files.add_image_path(map, "maps/" + map + "/ui");
  info(L, "map_to_enter\t" + map);
  const std::string picture = "@" + map + "/image/start_loading.png";
  set_page_text(L, "background_image", picture);
  set_page_text(L, "background_image2", picture);
  return 0;
}

void on_message(lua_State* L, const char* key, lua_CFunction handler) {
  lobby::push_function(L, lobby::kMessageFunctions, "register_luaState_event");
  lua_pushstring(L, key);
  lua_pushcfunction(L, handler);
  lua_call(L, 2, 0);
}

void on_event(lua_State* L, const char* name, lua_CFunction handler) {
  lua_pushcfunction(L, handler);
  framework::events::on_game_event(L, name);
}

}  // namespace

bool portrait_map(std::string_view map) {
  // The match is exact, case included.
  for (std::string_view portrait : {"Pellork", "Pellork_a", "Pellork_b", "Maltrune", "app"}) {
    if (map == portrait) return true;
  }
  return false;
}

// Returns string literals, so the pointer stays valid. An unknown or empty stage gets the general
// text at the end.
const char* stage_text(std::string_view stage) {
  if (stage == "resource") return "正在加载资源 ...";
  if (stage == "lua") return "正在加载游戏逻辑 ...";
  if (stage == "scene") return "正在加载场景 ...";
  if (stage == "game_finish" || stage == "other_finish" || stage == "wait_other_player") return "加载完毕 ...";
  return "正在加载 ...";
}

int start_game(lua_State* L) {
  auto& l = launcher(L);
  auto& app = services(L).app;
  // Played before the guards, so a touch is heard even when the start is then refused; a start at
  // once has no touch and stays silent.
  if (app.offers_ui_sound() && !starts_at_once(L)) app.play_ui_sound("Audio/newUI/click");
  if (!l.entrance_connected) {
    info(L, "和服务器断开连接，稍后再开始游戏");
    return 0;
  }
  if (!l.is_logind) return 0;
  // Reached by a logged-in player whose packages are not ready; the attempt is counted and the
  // touch stays usable.
  if (!l.res_update_ready) {
    services(L).statistics.send("start-game", "not-update-finish");
    return 0;
  }
  if (!l.login_success || l.start_game) return 0;
  // Set before the request goes out, so a second touch during the wait stops at the guard above.
  l.start_game = true;
  services(L).statistics.send("start-game", "lobby");
  const auto lobby_map = global_text(L, "LOBBY_MAP");
  info(L, "quick start: " + lobby_map.value_or("") + ", game: " + global_text(L, "TO_START_GAME_MAP").value_or(""));
  const std::string map = lobby_map.value_or("App");
  lobby::push_function(L, lobby::kRequestFunctions, "quick_start_game");
  lua_createtable(L, 0, 2);
  lua::push(L, map);
  lua_setfield(L, -2, "map_name");
  lua_createtable(L, 0, 1);
  // A global that is nil leaves the field absent. The request reads {map_name = map, mode_args =
  // {lobby_to_start_game_name = ...}}.
  lua_getglobal(L, "TO_START_GAME_MAP");
  lua_setfield(L, -2, "lobby_to_start_game_name");
  lua_setfield(L, -2, "mode_args");
  // Pushed a second time, as the upvalue from which the answer's handler names the map in its
  // statistics.
  lua::push(L, map);
  lua::push<quick_start_answered>(L, 1);
  lua_call(L, 2, 0);
  return 0;
}

void register_map_messages(lua_State* L) {
  on_message(L, "map_to_enter", lua::fn<on_map_to_enter>);
  on_event(L, "退出游戏返回大厅", lua::fn<on_back_to_lobby>);
}

void register_map_loading(lua_State* L) {
  on_event(L, "加载地图", lua::fn<on_map_load>);
  on_event(L, "加载地图进度", lua::fn<on_map_loading>);
  on_event(L, "加载地图完成", lua::fn<on_map_loaded>);
  on_event(L, "卸载地图", lua::fn<on_map_unload>);
  on_message(L, "map_prepare_to_enter", lua::fn<on_prepare_to_enter>);
}

void register_start_request(lua_State* L) {
  lua::push<on_start_request>(L);
  framework::events::on_broadcast(L, "请求开始游戏");
}

void register_lobby_handlers(lua_State* L) { lobby::add_native_handler(L, "开始游戏", lua::fn<on_game_start>); }

}  // namespace start

// The start state's evaluation (`change_on_start_game_button`).
void evaluate_start_state(lua_State* L) {
  using namespace launcher_support;
  info(L, "change_on_start_game_button");
  auto& l = launcher(L);
  // Logged in with packages still loading: the touch is made idle and the rejoin query is not
  // sent. It takes another evaluation, with `res_update_ready` set, to get past this point.
  if (l.is_logind && !l.res_update_ready) {
    lua_pushcfunction(L, lua::fn<start::do_nothing>);
    start_page::set_bind(L, "on_start_game", -1);
    lua_pop(L, 1);
    set_page_text(L, "click_anywhere_start_text", "已登录~等待加载完毕");
    return;
  }
  const auto& args = services(L).args;
  set_page_flag(L, "login", true);
  // After a logout the loading screen is left as it is.
  if (!l.is_logout) set_page_flag(L, "loading", false);
  set_page_flag(L, "loading_icon_show2", false);
  if (args.has("editor_lobby_debug") && l.is_logind && l.res_update_ready) {
    set_page_text(L, "click_anywhere_start_text", "正在加载..");
  } else if (start::starts_at_once(L)) {
    set_page_text(L, "click_anywhere_start_text", start::kAtOnceText);
    // `arm` may call the start once more further down; if this call has sent a quick start, the
    // `start_game` flag stops the second.
    lua_pushcfunction(L, lua::fn<start::start_game>);
    lua_call(L, 0, 0);
  } else {
    set_page_text(L, "click_anywhere_start_text", start::kArmedText);
  }
  // Under `editor_server_debug` the rejoin query is skipped and the touch is armed directly.
  if (!args.has("editor_server_debug")) start::rejoin_offer(L);
  else start::arm(L);
}

}  // namespace startup
