/*
 * Supports automated test runs and profiling marks from Lua. Sending a log is a chain: the launch
 * argument's test id is parsed and stored in a closure, the upload module is handed that closure
 * as its completion, and the completion reports the log's address and may start a timer that ends
 * the app. Marks run apart from this: a key handler counts its way through a short sequence, then
 * starts a coroutine that shows a prompt, reports the mark and hides the prompt after a sleep. The
 * marks share one record per script state with set_profile_desc, which supplies their
 * descriptions.
 */
#include "framework/auto_test/auto_test_binding.hpp"

#include <cstdio>
#include <string>

#include "framework/auto_test/test_id.hpp"
#include "framework/co/co_binding.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/templates.hpp"
#include "framework/timer/timer_binding.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// Its address is the key under which open_auto_test keeps the module table.
const char kModule = 0;
constexpr const char* kFormatWarning = "test_id not follow format [test_map]_[yyyymmddhhmmss]";
constexpr const char* kNoIdWarning = "no test_id provided in cmdline.";
constexpr const char* kDefaultDescription = "打点描述";
// on_key_down compares against the literal length 2, so a longer sequence needs that code changed
// too.
constexpr const char* kSequence[] = {"Ctrl", "."};

// The Lua values are held through `anchors`, and the int fields are their slots. A `prompt` of 0
// means that no prompt was set up.
struct AutoTest {
  lua::Anchors anchors;
  int descriptions = 0;  // the list set by set_profile_desc
  int prompt = 0;        // the mark prompt's bind interface
  int marks = 0;
  int matched = 0;  // the key sequence's counter
};

AutoTest& data(lua_State* L) { return host::ScriptState::of(L).data<AutoTest>(); }
const host::Services& services_of(lua_State* L) { return host::ScriptState::of(L).services(); }

// Empty when the argument's text does not parse as a test id.
std::optional<auto_test::TestId> test_id(lua_State* L) {
  return auto_test::read_test_id(services_of(L).args.value("test_id"));
}

// Absent and malformed ids each get their own warning, and both return false; nothing is raised
// here, unlike in send_autotest_log.
int check_test_id(lua_State* L) {
  bool valid = false;
  if (!services_of(L).args.has("test_id")) {
    log_line(L, host::Level::warn, kNoIdWarning);
  } else if (!test_id(L)) {
    log_line(L, host::Level::warn, kFormatWarning);
  } else {
    valid = true;
  }
  lua_pushboolean(L, valid);
  return 1;
}

int exit_app(lua_State* L) {
  services_of(L).app.exit();
  return 0;
}

// The upload's completion (archive name, log address): the report to the
// test service, then the app's end 5 s later when asked. Upvalues: 1 the
// test id, 2 the map part, 3 the launch time text, 4 exit.
int autotest_log_uploaded(lua_State* L) {
  const std::string url = lua::to_text(L, 2);
  const std::string id = lua::to_text(L, lua_upvalueindex(1));
  log_line(L, host::Level::info, "log url in send_autotest_log is:" + url);
  log_line(L, host::Level::info, "sending autotest_log with test_id: " + id);
  // The views stay valid during the call because the running closure holds both strings as
  // upvalues.
  services_of(L).dev.reports.report(id, url, lua::to_view(L, lua_upvalueindex(2)),
                                    lua::to_view(L, lua_upvalueindex(3)));
  if (lua_toboolean(L, lua_upvalueindex(4))) {
    log_line(L, host::Level::info, "autotest exit in 5 sec.");
    lua::push<exit_app>(L);
    timers::push_wait(L, 5000, -1);
  }
  return 0;
}

// send_autotest_log(exit), for an id check_test_id accepts.
int send_autotest_log(lua_State* L) {
  const auto id = test_id(L);
  // A caller that skipped check_test_id gets a Lua error here, before any upload starts.
  if (!id) return luaL_error(L, "%s", kFormatWarning);
  // The push order is the upvalue order autotest_log_uploaded reads: id, map, launch time, exit.
  lua::push(L, services_of(L).args.value("test_id"));
  lua::push(L, id->map);
  lua::push(L, auto_test::launch_time_text(*id));
  lua_pushboolean(L, lua_toboolean(L, 1));
  lua::push<autotest_log_uploaded>(L, 4);
  // The index is noted now because load_module pushes the upload function above the closure, and
  // that function must lie below its two arguments.
  const int completion = lua_gettop(L);
  host::ScriptState::of(L).load_module(L, module_names::upload_log);
  lua_pushliteral(L, "autotest");
  lua_pushvalue(L, completion);
  lua_call(L, 2, 0);
  return 0;
}

int capture(lua_State* L) {
  services_of(L).dev.reports.capture();
  return 0;
}

// The JSON text is only for the log; the table itself is what gets anchored. If encoding raises an
// error, the previous list stays in place.
int set_profile_desc(lua_State* L) {
  lua_settop(L, 1);
  host::ScriptState::of(L).load_module(L, module_names::cjson);
  lua_getfield(L, -1, "encode");
  lua_pushvalue(L, 1);
  lua_call(L, 1, 1);
  log_line(L, host::Level::info, "更新打点描述为[" + lua::to_text(L, -1) + "]");
  auto& state = data(L);
  state.anchors.set(L, state.descriptions, 1);
  return 0;
}

// ---- profile marks ------------------------------------------------------------

void show_prompt(lua_State* L, bool shown) {
  auto& state = data(L);
  if (state.prompt == 0) return;
  state.anchors.push(L, state.prompt);
  lua_pushboolean(L, shown);
  lua_setfield(L, -2, "show");
  lua_pop(L, 1);
}

// Runs once the sleep called by `mark` is over.
int mark_finish(lua_State* L, int, lua_KContext) {
  show_prompt(L, false);
  return 0;
}

// One mark, in its own coroutine: upvalue 1 its number.
int mark(lua_State* L) {
  auto& state = data(L);
  const lua_Integer n = lua_tointeger(L, lua_upvalueindex(1));
  print_line(L, "打点" + std::to_string(n));
  std::string description = kDefaultDescription;
  state.anchors.push(L, state.descriptions);
  // Mark n takes entry n of the list. With one text in the list, mark 1 uses it and mark 2 falls
  // back to the default, as does an entry that is not a string.
  if (lua_istable(L, -1) && lua_rawgeti(L, -1, n) == LUA_TSTRING) description = lua::to_text(L, -1);
  lua_settop(L, 0);
  if (state.prompt != 0) {
    state.anchors.push(L, state.prompt);
    lua::push(L, "打点" + std::to_string(n) + "," + description);
    lua_setfield(L, -2, "text");
    lua_pop(L, 1);
  }
  show_prompt(L, true);
  services_of(L).dev.reports.profile_detail(description, false);
  host::ScriptState::of(L).load_module(L, module_names::co);
  lua_getfield(L, -1, "sleep");
  lua_remove(L, -2);
  lua_pushinteger(L, 1000);
  // Nothing may be placed after this call: if the sleep yields, execution resumes in mark_finish,
  // not here.
  return lua::call<mark_finish>(L, 1, 0, 0);
}

// "按键-按下" (trigger, key): Ctrl then "." makes a mark.
int on_key_down(lua_State* L) {
  auto& state = data(L);
  const int position = ++state.matched;
  // The bound is tested first because position indexes kSequence. The count stays at 2 after a
  // mark, so the next key arrives as position 3.
  const bool matches = position <= 2 && lua_type(L, 2) == LUA_TSTRING &&
                       lua::to_view(L, 2) == kSequence[position - 1];
  if (!matches) {
    state.matched = 0;
    return 0;
  }
  if (position < 2) return 0;
  // Raised before use, so the first mark is number 1, matching the first index of a Lua list.
  lua_pushinteger(L, ++state.marks);
  lua::push<mark>(L, 1);
  start_coroutine(L, 0);
  return 0;
}

// The mark prompt (unnamed) and the key handler.
void set_up_marks(lua_State* L) {
  using namespace templates;
  // The label starts hidden. Binding `text` and `show` lets `mark` and show_prompt change it later
  // through plain field writes on the interface.
  host::ScriptState::of(L).load_module(L, module_names::ui);
  const int ui = lua_gettop(L);
  lua_newtable(L);
  set_text(L, "color", "#00FF00");
  set_flag(L, "show", false);
  lua_newtable(L);
  set_number(L, "size", 48);
  set_flag(L, "bold", true);
  set_text(L, "color", "#FF0000");
  lua_setfield(L, -2, "font");
  lua_newtable(L);
  set_text(L, "text", "text");
  set_text(L, "show", "show");
  lua_setfield(L, -2, "bind");
  construct(L, ui, "label");
  create(L, ui, "", 0);
  auto& state = data(L);
  // Anchored before the settop below drops it from the stack.
  state.anchors.set(L, state.prompt, -1);
  lua_settop(L, ui - 1);
  lua::push<on_key_down>(L);
  events::on_game_event(L, "按键-按下");
}

const luaL_Reg kFunctions[] = {
    {"check_test_id", lua::fn<check_test_id>},
    {"send_autotest_log", lua::fn<send_autotest_log>},
    {"capture", lua::fn<capture>},
    {"set_profile_desc", lua::fn<set_profile_desc>},
    {nullptr, nullptr},
};

}  // namespace

int open_auto_test(lua_State* L) {
  // A repeated open returns the kept table at once, so the prompt and the key handler are set up
  // no more than once per state.
  if (push_kept(L, &kModule)) return 1;
  const auto& state = host::ScriptState::of(L);
  const auto& args = state.services().args;
  // Marks need a game state plus either argument; otherwise `prompt` stays 0 and no key handler is
  // added, while the module's functions are still provided.
  if (state.info().kind == host::StateKind::game &&
      (args.has("editor_server_debug") || args.has("load_replay")))
    set_up_marks(L);
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  keep(L, &kModule);
  return 1;
}

}  // namespace framework
