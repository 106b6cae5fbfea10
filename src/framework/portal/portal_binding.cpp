#include "framework/portal/portal_binding.hpp"

#include <string>

#include "framework/base_table.hpp"
#include "framework/json/json.hpp"
#include "framework/support/logging.hpp"
#include "framework/wx/bridge_values.hpp"
#include "host/json_string.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// The next request number of the state's portal bridge; one counter
// serves every kind of request.
struct Requests {
  lua_Integer next = 1;
};

host::ScriptState& state_of(lua_State* L) { return host::ScriptState::of(L); }

// Keeps the callback at 1 under the next number (callbacks table: upvalue
// 1), logs `what` and the page script `call` + "(" n [", " + argument]
// ")", and runs it in the page.
int request(lua_State* L, const char* what, const char* call, const std::string* argument) {
  luaL_checkany(L, 1);
  auto& requests = state_of(L).data<Requests>();
  const lua_Integer n = requests.next;
  lua_pushvalue(L, 1);
  lua_rawseti(L, lua_upvalueindex(1), n);
  std::string script = std::string(call) + "(" + std::to_string(n);
  if (argument) script += ", " + *argument;
  script += ")";
  log_line(L, host::Level::info, std::string(what) + "\t" + script);
  state_of(L).services().page.run(script);
  ++requests.next;
  return 0;
}

int check_word(lua_State* L) {
  const std::string text = host::json_string(lua::check_view(L, 1));
  lua_remove(L, 1);
  return request(L, "敏感词检测", "window.checkWord", &text);
}

int can_play_ad(lua_State* L) { return request(L, "能否播放广告", "window.canPlayAd", nullptr); }

int play_ad(lua_State* L) { return request(L, "播放广告", "window.playAd", nullptr); }

int logout(lua_State* L) {
  state_of(L).services().page.run("window.logout();");
  return 0;
}

// A page answer: decodes the record at 1 into slot 2, logs `what` with the
// fields' values, then calls the request's callback with those values.
struct Answer {
  const char* what;
  const char* fields[2];
  const char* labels[2];  // the log text before each field's value
  bool settles;           // the first answer ends the request
};

// A word check keeps its callback: the page may answer it again.
constexpr Answer kCheckWord{"敏感词检测结果", {"result", nullptr}, {"", nullptr}, false};
constexpr Answer kCanPlayAd{"能否播放广告", {"result", "remain"}, {"", "剩余播放次数"}, true};
constexpr Answer kPlayAd{"播放广告回调状态", {"status", nullptr}, {"", nullptr}, true};

template <const Answer& A>
int answer(lua_State* L) {
  const std::string text(lua::check_view(L, 1));
  lua_settop(L, 0);
  json::decode(L, text);
  luaL_checktype(L, 1, LUA_TTABLE);
  std::string line = A.what;
  int count = 0;
  for (int i = 0; i < 2 && A.fields[i]; ++i) {
    lua_getfield(L, 1, A.fields[i]);
    if (*A.labels[i]) line += std::string("\t") + A.labels[i];
    line += "\t" + lua::to_text(L, -1);
    ++count;
  }
  log_line(L, host::Level::info, line);

  lua_getfield(L, 1, "request");
  int whole = 0;
  const lua_Integer n = lua_tointegerx(L, -1, &whole);
  lua_pop(L, 1);
  const auto pending = A.settles ? take_pending : push_pending;
  if (!whole || !pending(L, lua_upvalueindex(1), n)) {
    lua_getfield(L, 1, "request");
    log_line(L, host::Level::warn,
             "portal answer to request " + lua::to_text(L, -1) + " is not pending; ignored");
    return 0;
  }
  lua_insert(L, 2);
  return lua::call<lua::no_results>(L, count, 0, 0);
}

const luaL_Reg kRequests[] = {
    {"check_word", lua::fn<check_word>},
    {"can_play_ad", lua::fn<can_play_ad>},
    {"play_ad", lua::fn<play_ad>},
    {nullptr, nullptr},
};

const luaL_Reg kAnswers[] = {
    {"on_check_word", lua::fn<answer<kCheckWord>>},
    {"on_can_play_ad", lua::fn<answer<kCanPlayAd>>},
    {"on_play_ad", lua::fn<answer<kPlayAd>>},
    {nullptr, nullptr},
};

}  // namespace

int open_portal(lua_State* L) {
  state_of(L).data<Requests>() = {};
  lua_newtable(L);
  const int callbacks = lua_gettop(L);
  push_base(L);
  const int base = lua_gettop(L);
  if (!luaL_getsubtable(L, base, "web")) {
    lua_newtable(L);
    lua_setfield(L, -2, "on_api");
  }
  luaL_getsubtable(L, -1, "on_event");
  lua_pushvalue(L, callbacks);
  luaL_setfuncs(L, kAnswers, 1);  // into on_event, each with the callbacks

  lua_createtable(L, 0, 4);
  lua_pushvalue(L, callbacks);
  luaL_setfuncs(L, kRequests, 1);
  lua_pushcfunction(L, lua::fn<logout>);
  lua_setfield(L, -2, "logout");
  return 1;
}

}  // namespace framework
