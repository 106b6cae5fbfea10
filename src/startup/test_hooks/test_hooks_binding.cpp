/*
 * Sets up the hooks that test runs and the host use around the launcher. Some wait for an event or
 * a timer, such as the test start message and the frame rate loop, while the developer hooks act
 * at once on launch arguments and on the launcher's configured moment. Flags kept per script state
 * stop the account listener and the loop from being set up twice. Work that may have to wait, such
 * as unpacking the shader cache, runs in a coroutine and goes on in a continuation function that
 * finds its data on the coroutine's stack.
 */
#include "startup/test_hooks/test_hooks_binding.hpp"

#include <cstdio>
#include <ctime>
#include <string>

#include "framework/co/co_binding.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/support/logging.hpp"
#include "framework/timer/timer_binding.hpp"
#include "host/msgpack_codec.hpp"
#include "host/script_state.hpp"
#include "lobby/lobby/lobby_binding.hpp"
#include "startup/launcher/launcher_state.hpp"
#include "startup/launcher/start_binding.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/test_hooks/frame_rate_report.hpp"
#include "updater/modules.hpp"
#include "updater/host_calls/host_calls.hpp"

namespace startup::test_hooks {

namespace {

// One instance per script state, so the report counter and the two registration flags start afresh
// with a new state.
struct Hooks {
  LowFrameRate low_frame_rate;
  bool save_account_registered = false;
  bool loop_started = false;
};

Hooks& hooks(lua_State* L) { return host::ScriptState::of(L).data<Hooks>(); }
const host::Services& services(lua_State* L) { return host::ScriptState::of(L).services(); }

int save_account(lua_State*) { return 0; }

int frame_rate_tick(lua_State* L) {
  const auto& s = services(L);
  // Without a lobby client this counts as not in a game, which puts the counter back to its start
  // of 30000.
  const bool in_game = s.lobby && s.lobby->in_game();
  // The counter gains 100 a tick and must exceed 60000, so the first report can come at tick 301
  // of a game (30000 + 30100 = 60100). It also rises while the frame rate is good, so a later drop
  // is reported on its first low tick. After a report it restarts at 0, which takes 601 ticks to
  // pass the limit.
  if (hooks(L).low_frame_rate.tick(in_game, in_game ? s.dev.stats.frame_rate() : 0)) {
    s.dev.reports.send_profile_report("low_fps");
  }
  return 0;
}

constexpr const char* kNotATable = "str_new must be a table!";

// Pushes the value the text at `index` unpacks to; false (pushing nothing)
// when it is no text or does not unpack.
bool unpacked(lua_State* L, int index) {
  // Tests the exact type because lua_isstring would also accept numbers.
  if (lua_type(L, index) != LUA_TSTRING) return false;
  try {
    host::msgpack_codec::unpack(L, lua::to_view(L, index));
    return true;
  } catch (const host::msgpack_codec::CodecError&) {
    return false;
  }
}

// The failure pair of merge_table: false and the reason, returned as values and not raised as a
// Lua error.
int failure(lua_State* L, const std::string& text) {
  lua_pushboolean(L, false);
  lua::push(L, text);
  return 2;
}

// merge_table(old text, new text) -> success, text: the new table's keys
// copied into the old one, one level deep; the new text as it is when the
// old one holds no table.
int merge_table(lua_State* L) {
  lua_settop(L, 2);
  // In this branch the new text is handed back without being unpacked, so it is not checked for
  // holding a table.
  if (!unpacked(L, 1) || !lua_istable(L, -1)) {
    lua_pushboolean(L, true);
    lua_pushvalue(L, 2);
    return 2;
  }
  const int old = lua_gettop(L);
  if (lua_type(L, 2) != LUA_TSTRING) return failure(L, kNotATable);
  try {
    host::msgpack_codec::unpack(L, lua::to_view(L, 2));
  } catch (const host::msgpack_codec::CodecError& e) {
    return failure(L, e.what());
  }
  if (!lua_istable(L, -1)) return failure(L, kNotATable);
  const int fresh = lua_gettop(L);
  lua_pushnil(L);
  // Each round duplicates the key, so that rawset consumes one copy and the value while lua_next
  // keeps the other. Values are replaced whole: old {a=1, b={x=1}} with new {b={y=2}} gives {a=1,
  // b={y=2}}. Only the old table is written, as lua_next does not allow new keys in the table it
  // walks.
  while (lua_next(L, fresh) != 0) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, old);
  }
  std::string packed;
  try {
    // Packing can fail as well as unpacking, and the codec's message then becomes the second
    // result.
    packed = host::msgpack_codec::pack(L, old);
  } catch (const host::msgpack_codec::CodecError& e) {
    return failure(L, e.what());
  }
  lua_pushboolean(L, true);
  lua::push(L, packed);
  return 2;
}

constexpr double kMatchingMs = 3000;

int send_test_matching(lua_State* L) {
  // Drops whatever the timer passed, then broadcasts the message with an empty table as its
  // record.
  lua_settop(L, 0);
  lua_pushcfunction(L, lua::fn<lobby::send_luastate_broadcast>);
  lua_pushliteral(L, "test_start_matching");
  lua_newtable(L);
  lua_call(L, 2, 0);
  return 0;
}

// "luaState广播" (key, record): "test_start_game" only.
int on_test_start(lua_State* L) {
  // Other broadcasts arrive here too and are ignored. The key is compared before the stack is
  // cleared, since the view points into the Lua string.
  if (lua_type(L, 1) != LUA_TSTRING || lua::to_view(L, 1) != "test_start_game") return 0;
  lua_settop(L, 0);
  const auto& args = services(L).args;
  if (args.has("game") && args.value("game") == "Drovask") {
    launcher_support::set_page_text(L, "click_anywhere_start_text", "加载中 ...");
    lua_pushcfunction(L, lua::fn<start::start_game>);
    lua_call(L, 0, 0);
  } else {
    launcher_support::set_page_text(L, "click_anywhere_start_text", "轻触进入游戏~");
  }
  // The matching message is scheduled in both branches, counted from the end of the branch and not
  // from the arrival of the broadcast.
  lua::push<send_test_matching>(L);
  framework::timers::push_wait(L, kMatchingMs, -1);
  lua_settop(L, 0);
  return 0;
}

constexpr double kConnectAfterLoadMs = 50;

int connect_after_load(lua_State* L) {
  launcher_support::info(L, "本地调试, 立即连接本地host");
  // The client is looked up when the timer fires; without one, the log line is the only effect.
  if (host::LobbyClient* client = services(L).lobby) client->connect_game_host();
  return 0;
}

// Calls the update module's function with no arguments and leaves the stack as it was.
void add_update_resource_path(lua_State* L) {
  host::ScriptState::of(L).load_module(L, updater::module_names::update_entry);
  lua_getfield(L, -1, "add_resource_path");
  lua_remove(L, -2);
  lua_call(L, 0, 0);
}

// The replay at the URL, played by the replay player; a refusal (another
// download under way) is logged and the launcher goes on.
void play_replay(lua_State* L, const std::string& url) {
  // The module's value is itself the function to call. Loading happens outside the protected call,
  // so an error while loading still reaches the caller.
  host::ScriptState::of(L).load_module(L, updater::module_names::replay);
  lua::push(L, url);
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
    framework::log_error(L, lua::error_text(L, -1));
    lua_pop(L, 1);
  }
}

// The shader cache of an automated run, then the game host: the archive
// under the app folder, copied into the cache folder and unpacked there.
// Stack of the coroutine: [1] the copy, [2] its target, [3] processor
// time at the unzip's start.
int shader_cache_k(lua_State* L, int, lua_KContext) {
  // The unzip's two results lie on top, so -2 is the first, its code. It is read before the stack
  // is cleared, and anything but an integer counts as -1, a failure.
  const int code = lua_isinteger(L, -2) ? static_cast<int>(lua_tointeger(L, -2)) : -1;
  const double started = lua_tonumber(L, 3);
  lua_settop(L, 0);
  // A failed unzip ends the run here, with neither a shader reload nor a connection to the game
  // host.
  if (code != 0) {
    framework::log_error(L, "解压shadercache 失败");
    return 0;
  }
  // Processor time, not wall time: with 1000000 clocks per second, a difference of 1500000 prints
  // 1.50.
  const double seconds = (static_cast<double>(std::clock()) - started) / CLOCKS_PER_SEC;
  char line[64];
  std::snprintf(line, sizeof line, "unzip shadercache time %.2f\n", seconds);
  launcher_support::info(L, line);
  launcher_support::info(L, "解压shadercache 成功");
  // The shaders are reloaded before the connection, so the game host is joined with the unpacked
  // cache in use.
  services(L).renderer.reload_shaders_and_packs();
  if (host::LobbyClient* client = services(L).lobby) client->connect_game_host();
  return 0;
}

int shader_cache_body(lua_State* L) {
  const auto& s = services(L);
  if (!s.programs) return 0;
  const std::string app = s.programs->app_folder();
  const std::string cache = s.files.root().string() + "ResCache";
  std::string archive = app + "Res/shadercache_android/essl.7z";
  std::string copy = cache + "/essl.7z";
  std::string target = cache + "/shadercache_android";
  // The essl archive is preferred and unpacks into its own subfolder; the fallback archive unpacks
  // straight into the cache folder. The copy's path has to follow the archive's file name, so all
  // three strings change together.
  if (!s.files.exist_file(archive)) {
    archive = app + "Res/shadercache_android.7z";
    copy = cache + "/shadercache_android.7z";
    target = cache;
  }
  launcher_support::info(L, "copy from\t" + archive + "\tto\t" + cache);
  s.files.create_dir(cache);
  // Without a copy there is nothing to unpack, and the game host is not connected either.
  if (!s.files.copy_to_folder(archive, cache)) return 0;
  lua_settop(L, 0);
  lua::push(L, copy);
  lua::push(L, target);
  lua_pushnumber(L, static_cast<double>(std::clock()));
  lua_pushcfunction(L, lua::fn<updater::host_calls::unzip>);
  // The call consumes these duplicates, so slots 1 to 3 stay in place for the continuation.
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  return lua::call<shader_cache_k>(L, 2, 2, 0);
}

}  // namespace

void start_developer_hooks(lua_State* L) {
  const auto& args = services(L).args;
  if (args.has("replay_url")) {
    // The resource path is added before the replay starts.
    add_update_resource_path(L);
    play_replay(L, args.value("replay_url"));
  }
  if (args.has("res_server")) add_update_resource_path(L);
  // The moment has one value, so at most one of the two routes to the game host is taken.
  if (launcher(L).moment == launch::Moment::after_unzip_shader_cache) {
    lua_pushcfunction(L, lua::fn<shader_cache_body>);
    framework::start_coroutine(L, 0);
  }
  if (launcher(L).moment == launch::Moment::immediately) {
    lua::push<connect_after_load>(L);
    framework::timers::push_wait(L, kConnectAfterLoadMs, -1);
    // Drops the callback and the timer's value.
    lua_pop(L, 2);
  }
}

void register_test_start(lua_State* L) {
  lua_pushcfunction(L, lua::fn<lobby::register_event>);
  lua_pushliteral(L, "luaState广播");
  lua::push<on_test_start>(L);
  lua_call(L, 2, 0);
}

void register_save_account(lua_State* L) {
  auto& h = hooks(L);
  // A second call would otherwise add a second listener for the same broadcast.
  if (h.save_account_registered) return;
  h.save_account_registered = true;
  lua::push<save_account>(L);
  framework::events::on_broadcast(L, "保存账号");
}

void start_frame_rate_loop(lua_State* L) {
  auto& h = hooks(L);
  // If the host offers no profile reports the flag stays false, so a later call can still start
  // the loop.
  if (h.loop_started || !services(L).dev.reports.offers_profile_report()) return;
  h.loop_started = true;
  lua::push<frame_rate_tick>(L);
  framework::timers::push_loop(L, LowFrameRate::kTickMs, -1);
  lua_pop(L, 2);
}

void install_merge_table(lua_State* L) {
  lua::push<merge_table>(L);
  lua_setglobal(L, "merge_table");
}

}  // namespace startup::test_hooks
