/*
 * Runs the package update as a resumable sequence and lets it be thrown away and begun again.
 * `run` sets `update_running` and enters `run_k` under a protected call; `run_k` goes from the
 * extractor to the updater, retries after a failure, and on success saves, announces the end and
 * does the follow-up two frames later. A re-download that meets a running update just sets
 * `redownload_asked`, which the run takes at its next check. `build_package_list` has to come
 * before `run`, since it replaces the list to which `begin` adds "global_default".
 */
#include "startup/launcher/update_binding.hpp"

#include <string>
#include <vector>

#include "framework/argv/argv_binding.hpp"
#include "framework/auto_test/test_id.hpp"
#include "framework/co/co_binding.hpp"
#include "framework/console/console_binding.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/logging.hpp"
#include "framework/timer/timer_binding.hpp"
#include "framework/util/split.hpp"
#include "gui/confirm/confirm_binding.hpp"
#include "host/msgpack_codec.hpp"
#include "lobby/lobby/lobby_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/extractor/cache_entries.hpp"
#include "startup/launcher/launcher_state.hpp"
#include "startup/launcher/login_binding.hpp"
#include "startup/mini_game/mini_game_binding.hpp"
#include "startup/module_names.hpp"
#include "updater/modules.hpp"
#include "updater/support/update_folder.hpp"

namespace startup::update {

namespace {

using namespace launcher_support;
using extractor::lower;

constexpr const char* kErrorMessage = "更新遇到错误，请检查是否已打开网络权限";
constexpr double kRetryMs = 2000;
constexpr double kTestStartMs = 5000;

void warn(lua_State* L, const std::string& text) { framework::log_line(L, host::Level::warn, text); }

// The global `name` when it is a text.
std::optional<std::string> global_text(lua_State* L, const char* name) {
  std::optional<std::string> text;
  if (lua_getglobal(L, name) == LUA_TSTRING) text = lua::to_text(L, -1);
  lua_pop(L, 1);
  return text;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : ",") + name;
  return out;
}

// Pushes the member `name` of the updater entry.
void push_updater(lua_State* L, const char* name) {
  // The module is pushed first and removed once its member lies above it, so callers find just the
  // member on the stack.
  state_of(L).load_module(L, updater::module_names::update_entry);
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

// The state's request for a re-download, taken once.
bool take_redownload(lua_State* L) {
  auto& l = launcher(L);
  const bool asked = l.redownload_asked;
  l.redownload_asked = false;
  return asked;
}

// Removes the update folder, only one named after a non-empty address the
// host set.
void remove_update_folder(lua_State* L) {
  if (const auto folder = updater::update_folder(L)) {
    services(L).files.remove(*folder);
    info(L, "删除缓存完毕");
  } else {
    warn(L, "没有可用的服务器地址, 不删除缓存");
  }
}

// ---- the run ---------------------------------------------------------------------

enum Step : lua_KContext { extracted = 1, tried, waited, first_frame, second_frame };

// Declared ahead because `begin` and `attempt` name it as their continuation while it calls both
// of them.
int run_k(lua_State* L, int status, lua_KContext step);

// 1 to 3: "global_default", the flag and the page, then the extractor.
int begin(lua_State* L) {
  // A restart arrives here with values of the broken-off step still on the stack.
  lua_settop(L, 0);
  launcher(L).packages.emplace_back("global_default");
  set_global_flag(L, "IS_CHECKING_UPDATE", true);
  set_page_text(L, "click_anywhere_start_text", "游戏加载中 ...");
  set_page_flag(L, "loading_icon_show2", true);
  state_of(L).load_module(L, module_names::extractor);
  // The module is a function that returns the extractor object; `run` is then moved beneath that
  // object, which becomes its single argument.
  lua_call(L, 0, 1);
  lua_getfield(L, -1, "run");
  lua_insert(L, -2);
  return lua::call<run_k>(L, 1, 0, extracted);
}

// The guard's message handler: the error and a traceback in the log; the
// error's text goes on.
int try_failed(lua_State* L) {
  const std::string text = lua::error_text(L, 1);
  framework::log_error(L, "update.try_update更新失败, err:" + text);
  // A message handler runs before the stack unwinds, so the traceback still shows where the update
  // failed.
  luaL_traceback(L, L, nullptr, 1);
  framework::log_error(L, lua::to_text(L, -1));
  lua::push(L, text);
  return 1;
}

void push_request(lua_State* L) {
  const auto& packages = launcher(L).packages;
  lua_createtable(L, 0, 5);
  // The size is a hint for preallocation, capped at 65536; a longer list still fits, as the table
  // grows.
  lua_createtable(L, static_cast<int>(std::min<std::size_t>(packages.size(), 1 << 16)), 0);
  lua_Integer at = 0;
  for (const auto& name : packages) {
    lua::push(L, name);
    lua_rawseti(L, -2, ++at);
  }
  lua_setfield(L, -2, "maps");
  // Set from the editor debugging state, so it is false in an ordinary run.
  lua_pushboolean(L, framework::editor_debugging(L));
  lua_setfield(L, -2, "forbidden_check_binary");
  lua_pushboolean(L, true);
  lua_setfield(L, -2, "startup");
  state_of(L).load_module(L, module_names::start_page);
  lua_getfield(L, -1, "ProgressBind");
  lua_remove(L, -2);
  lua_setfield(L, -2, "progress_bind");
  lua_pushliteral(L, "startup");
  lua_setfield(L, -2, "reason");
}

// 4: the updater under the guard.
int attempt(lua_State* L) {
  lua_settop(L, 0);
  // The handler lies at index 1, below the function and its request, and that index is what
  // `lua::pcall` receives as its fourth argument. An error therefore reaches the step `tried` as a
  // status instead of ending the run.
  lua_pushcfunction(L, lua::fn<try_failed>);
  push_updater(L, "try_update");
  push_request(L);
  return lua::pcall<run_k>(L, 1, 0, 1, tried);
}

void call_confirm(lua_State* L, lua_CFunction operation, const char* text) {
  state_of(L).load(L, framework::module_names::confirm);
  lua_pushcfunction(L, operation);
  // A null `text` means an operation without arguments, as when the message is hidden.
  if (text) lua_pushstring(L, text);
  lua_call(L, text ? 1 : 0, 0);
}

int send_test_start(lua_State* L) {
  // The message carries an empty table as its data, packed into bytes and popped before the send.
  lua_newtable(L);
  const std::string bytes = host::msgpack_codec::pack(L, -1);
  lua_pop(L, 1);
  lobby::client(L).send_state_message(state_of(L), "test_start_game", bytes);
  return 0;
}

// 8 to 12.
void follow_up(lua_State* L) {
  call_module(L, updater::module_names::check_log, "start", 0, 0);
  services(L).shortcuts.load_configurations();
  // Without a readable `test_id` no timer is started; with one the test start goes out 5000 ms
  // later, while the steps below carry on at once.
  if (framework::auto_test::read_test_id(services(L).args.value("test_id"))) {
    lua::push<send_test_start>(L);
    framework::timers::push_wait(L, kTestStartMs, lua_gettop(L));
    lua_pop(L, 2);
  }
  login::login_choice(L);
  if (launcher(L).moment == launch::Moment::after_update) {
    info(L, "直接连接本地host");
    lobby::client(L).connect_game_host();
  }
}

int run_k(lua_State* L, int status, lua_KContext step) {
  switch (step) {
    case extracted:
      // Asked for while the extractor ran: the folder goes and the sequence starts over before the
      // updater is tried.
      if (take_redownload(L)) {
        remove_update_folder(L);
        return begin(L);
      }
      return attempt(L);
    case tried: {
      // Lua reports LUA_YIELD for a protected call that succeeded after yielding and LUA_OK for
      // one that never yielded; any other status is an error.
      const bool ok = status == LUA_OK || status == LUA_YIELD;
      // Checked before the outcome, so a request overrides even a successful update.
      if (take_redownload(L)) {
        remove_update_folder(L);
        return begin(L);
      }
      if (ok) {
        lua_settop(L, 0);
        // Saved before the flag falls and "更新完毕" is broadcast, so that listeners do not run ahead
        // of the save.
        push_updater(L, "save");
        lua_call(L, 0, 0);
        set_global_flag(L, "IS_CHECKING_UPDATE", false);
        broadcast(L, "更新完毕");
        // From here on the start touch gets past its update guard.
        launcher(L).res_update_ready = true;
        info(L, "update finish and change on start game button");
        lua_pushcfunction(L, lua::fn<framework::co_sleep_one_frame>);
        return lua::call<run_k>(L, 0, 0, first_frame);
      }
      // Read before the stack is cleared, as the error value lies on top of it.
      const std::string text = lua::error_text(L, -1);
      lua_settop(L, 0);
      call_confirm(L, lua::fn<framework::confirm::show>, kErrorMessage);
      warn(L, text);
      services(L).statistics.send("update_error", text);
      lua_pushcfunction(L, lua::fn<framework::co_sleep>);
      // The message stays up for 2000 ms, then `waited` hides it and tries again. No attempts are
      // counted, so failures alone never end the loop.
      lua_pushnumber(L, kRetryMs);
      return lua::call<run_k>(L, 1, 0, waited);
    }
    case waited:
      call_confirm(L, lua::fn<framework::confirm::hide>, nullptr);
      if (take_redownload(L)) {
        remove_update_folder(L);
        return begin(L);
      }
      return attempt(L);
    case first_frame:
      // A second frame is let pass before the follow-up.
      lua_settop(L, 0);
      lua_pushcfunction(L, lua::fn<framework::co_sleep_one_frame>);
      return lua::call<run_k>(L, 0, 0, second_frame);
    case second_frame:
      follow_up(L);
      return 0;
    // Step 0, the first entry from `run_body`.
    default:
      return begin(L);
  }
}

int run_body(lua_State* L) { return run_k(L, LUA_OK, 0); }

// The run's end, however it ended; a re-download asked after its last
// check runs now.
int run_finish(lua_State* L, int status, lua_KContext) {
  // Cleared before the status is looked at, so an error cannot leave it set; otherwise a later
  // re-download would wait for a run that has already ended.
  launcher(L).update_running = false;
  // The error value is still on top and is raised again for the caller.
  if (status != LUA_OK && status != LUA_YIELD) return lua_error(L);
  if (take_redownload(L)) {
    remove_update_folder(L);
    return run(L);
  }
  return 0;
}

// ---- the re-download -------------------------------------------------------------

int redownload_k(lua_State* L, int, lua_KContext step) {
  if (step == 0) {
    info(L, "正在删除缓存");
    // The updater is told to stop first. That call may yield and the run may end meanwhile, so
    // `update_running` is read after it returns.
    push_updater(L, "stop");
    return lua::call<redownload_k>(L, 0, 0, 1);
  }
  if (launcher(L).update_running) {
    // The running update removes the folder and runs again once its
    // current step has ended, so nothing writes into a removed folder.
    launcher(L).redownload_asked = true;
    return 0;
  }
  remove_update_folder(L);
  lua_settop(L, 0);
  lua_pushcfunction(L, lua::fn<run>);
  return lua::call<lua::no_results>(L, 0, 0, 0);
}

int redownload(lua_State* L) { return redownload_k(L, LUA_OK, 0); }

// "删除缓存重新更新": obeyed only when this state's console asked, or under
// editor debugging; any other state's request is ignored.
int on_redownload(lua_State* L) {
  if (!framework::take_clear_cache_request(L) && !framework::editor_debugging(L)) {
    warn(L, "删除缓存重新更新: 不是本状态的控制台请求的, 已忽略");
    return 0;
  }
  // Stopping the updater and the new run can both wait, which needs a coroutine.
  lua_pushcfunction(L, lua::fn<redownload>);
  framework::start_coroutine(L, 0);
  return 0;
}

int on_startup_updated(lua_State* L) {
  info(L, "启动页更新完毕");
  return 0;
}

}  // namespace

void build_package_list(lua_State* L) {
  std::vector<std::string> list;
  const auto lobby_map = global_text(L, "LOBBY_MAP");
  if (lobby_map) list.push_back(*lobby_map);
  const auto start_map = global_text(L, "TO_START_GAME_MAP").value_or("");
  if (!start_map.empty()) list.push_back(start_map);
  const auto extra = global_text(L, "TO_DOWNLOAD_LIST").value_or("");
  if (!extra.empty()) {
    info(L, "TO_DOWNLOAD_LIST: " + extra);
    for (const auto& piece : framework::util::split(extra, ';')) {
      if (piece.find(';') != std::string::npos) continue;  // only separators
      // Names are compared in lower case and added in lower case: with LOBBY_MAP "App" and a
      // download list of "app;Foo", "app" is dropped as known and "foo" is added.
      const std::string name = lower(piece);
      bool present = false;
      for (const auto& known : list) present = present || lower(known) == name;
      if (!present) list.push_back(name);
    }
  } else {
    info(L, "TO_DOWNLOAD_LIST: EMPTY");
  }
  const auto game = argument(L, "game").value_or("");
  if (!game.empty()) {
    info(L, "-game=" + game);
    list.push_back(game);
  }
  info(L, "LOBBY_MAP: " + lobby_map.value_or("nil") + ", TO_START_GAME_MAP: " + start_map +
              ", origin to update maps: " + joined(list));
  // Replaces the former list as a whole, after each name has been exchanged for its texture
  // variant.
  launcher(L).packages = mini_game::texture_variants(L, list);
}

int run(lua_State* L) {
  // Set before the body starts, so a re-download asked for during its first step already sees a
  // running update.
  launcher(L).update_running = true;
  lua_settop(L, 0);
  lua_pushcfunction(L, lua::fn<run_body>);
  // Protected so that `run_finish` is reached after an error too.
  return lua::pcall<run_finish>(L, 0, 0, 0, 0);
}

void register_redownload(lua_State* L) {
  lua::push<on_redownload>(L);
  framework::events::on_broadcast(L, "删除缓存重新更新");
}

void register_startup_updated(lua_State* L) {
  lua::push<on_startup_updated>(L);
  framework::events::on_broadcast(L, "启动页更新完毕");
}

}  // namespace startup::update
