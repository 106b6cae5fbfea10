// A request ends exactly once: with its answer, with -1 when the entrance
// is down at the call (on the next frame) or drops before the answer, or
// with -2 after 5000 ms. Each path forgets the callback before calling it,
// so no other path can reach it.
#include "lobby/request/request_binding.hpp"

#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/support/logging.hpp"
#include "framework/timer/timer_binding.hpp"
#include "host/script_state.hpp"
#include "host/value.hpp"
#include "lobby/lobby/lobby_state.hpp"
#include "lobby/modules.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace lobby {

namespace {

constexpr const char* kDisconnected = "断开连接";
constexpr double kTimeoutMs = 5000;
constexpr lua_Integer kNotConnected = -1;
constexpr lua_Integer kTimedOut = -2;

struct Pending {
  std::string service;
  std::string operation;
  int callback = 0;  // anchor; 0 once the callback was called
  int timer = 0;     // anchor of the time-out; 0 once it is gone
  std::size_t disconnect_slot = 0;  // the once-handler's slot; 0 once it is gone
};

struct RequestState {
  RequestState() = default;
  RequestState(const RequestState&) = delete;
  RequestState& operator=(const RequestState&) = delete;
  ~RequestState() {
    if (services && state) services->detach(*state);
  }

  lua::Anchors anchors;
  std::map<std::string, Pending, std::less<>> dispatcher;  // by request id
  std::int64_t counter = 0;
  bool loaded = false;
  host::RequestServices* services = nullptr;  // enrolled with
  host::ScriptState* state = nullptr;
};

RequestState& request_state(lua_State* L) {
  return host::ScriptState::of(L).data<RequestState>();
}

// Calls the value on top of the stack's `nargs` below it, unguarded (it may
// yield), as the return expression of a native function.
int call_back(lua_State* L, int nargs) { return lua::call<lua::no_results>(L, nargs, 0, 0); }

void remove_timer(lua_State* L, RequestState& s, Pending& pending) {
  if (!pending.timer) return;
  s.anchors.take(L, pending.timer);
  pending.timer = 0;
  lua_getfield(L, -1, "remove");
  lua_insert(L, -2);
  lua_call(L, 1, 0);
}

void remove_disconnect_handler(lua_State* L, Pending& pending) {
  if (!pending.disconnect_slot) return;
  auto& lobby = lobby_state(L);
  if (const auto held = lobby.events.remove(kDisconnected, pending.disconnect_slot); held && *held) {
    lobby.anchors.release(L, *held);
  }
  pending.disconnect_slot = 0;
}

// Pushes the pending callback and forgets it; false when it was called.
bool take_callback(lua_State* L, RequestState& s, Pending& pending) {
  if (!pending.callback) return false;
  s.anchors.take(L, pending.callback);
  pending.callback = 0;
  return true;
}

// The callback with one code (upvalue 1: the callback).
int call_with_not_connected(lua_State* L) {
  lua_settop(L, 0);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushinteger(L, kNotConnected);
  return call_back(L, 1);
}

// The once-handler of "断开连接" (upvalue 1: the id). The entry stays
// until an answer for it arrives.
int on_disconnected(lua_State* L) {
  lua_settop(L, 0);
  auto& s = request_state(L);
  const auto it = s.dispatcher.find(lua::to_view(L, lua_upvalueindex(1)));
  if (it == s.dispatcher.end()) return 0;
  it->second.disconnect_slot = 0;  // a once-handler: the dispatch lets it go
  remove_timer(L, s, it->second);
  if (!take_callback(L, s, it->second)) return 0;
  lua_pushinteger(L, kNotConnected);
  return call_back(L, 1);
}

// The time-out (upvalue 1: the id).
int on_timeout(lua_State* L) {
  lua_settop(L, 0);
  auto& s = request_state(L);
  const std::string id(lua::to_view(L, lua_upvalueindex(1)));
  const auto it = s.dispatcher.find(id);
  if (it == s.dispatcher.end()) return 0;
  Pending pending = std::move(it->second);
  s.dispatcher.erase(it);
  if (pending.timer) s.anchors.release(L, pending.timer);  // the timer that fired
  pending.timer = 0;
  remove_disconnect_handler(L, pending);
  framework::log_line(L, host::Level::info,
                      "请求超时 " + pending.service + "." + pending.operation +
                          ", request_id: " + id + " ");
  if (!take_callback(L, s, pending)) return 0;
  lua_pushinteger(L, kTimedOut);
  return call_back(L, 1);
}

bool entrance_connected(lua_State* L) {
  host::LobbyClient* client = host::ScriptState::of(L).services().lobby;
  return client && client->entrance_connected();
}

// A request (upvalues: 1 the service, 2 the operation): (values..., callback).
int send(lua_State* L) {
  const int top = lua_gettop(L);
  if (top < 1 || !lua_isfunction(L, top)) throw lua::Error("a request takes its callback last");
  auto& state = host::ScriptState::of(L);
  auto& s = request_state(L);
  const std::string service(lua::to_view(L, lua_upvalueindex(1)));
  const std::string operation(lua::to_view(L, lua_upvalueindex(2)));
  host::RequestServices* services = state.services().requests;
  if (!services || !services->offers(service, operation)) {
    throw lua::Error("the host has no request " + service + "." + operation);
  }
  host::Values args;
  for (int i = 1; i < top; ++i) args.push_back(host::value_at(L, i));
  const std::string id = std::to_string(++s.counter);

  if (!entrance_connected(L)) {
    lua_pushcfunction(L, lua::fn<framework::timers::next>);
    lua_pushvalue(L, top);
    lua::push<call_with_not_connected>(L, 1);
    lua_call(L, 1, 0);
    return 0;
  }
  Pending pending{service, operation, s.anchors.hold(L, top), 0, 0};
  lua::push(L, id);
  lua::push<on_disconnected>(L, 1);
  pending.disconnect_slot = add_handler(L, lobby_state(L).events, kDisconnected, -1, true);
  lua_pop(L, 1);
  lua::push(L, id);
  lua::push<on_timeout>(L, 1);
  framework::timers::push_wait(L, kTimeoutMs, -1);
  pending.timer = s.anchors.hold(L, -1);
  lua_pop(L, 2);
  // In place before the host call: an answer given during it is handled.
  s.dispatcher.insert_or_assign(id, std::move(pending));
  services->request(state, service, operation, id, args);
  return 0;
}

// __index (proxy, name) (upvalue 1: the service): a new sender.
int proxy_index(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 2);
  lua::push<send>(L, 2);
  return 1;
}

// create_request(service) -> a proxy for the service.
int make_request_proxy(lua_State* L) {
  lua::check_view(L, 1);
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, 1);
  lua::push<proxy_index>(L, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  return 1;
}

// dispatch_request_event(id, values...): a push ("!", event, values...) is
// raised as the game event; an answer ends its request.
int dispatch_request_event(lua_State* L) {
  const int top = lua_gettop(L);
  const std::string id = top >= 1 ? lua::to_text(L, 1) : "nil";
  if (id == "!") {
    lua_pushcfunction(L, lua::fn<framework::events::event_notify>);
    lua_replace(L, 1);
    framework::push_game_facade(L);
    lua_insert(L, 2);
    lua_call(L, top, 0);
    return 0;
  }
  auto& s = request_state(L);
  const auto it = s.dispatcher.find(id);
  if (it == s.dispatcher.end()) {
    framework::log_line(L, host::Level::warn, "dispatcher[" + id + "] is nil");
    return 0;
  }
  Pending pending = std::move(it->second);
  s.dispatcher.erase(it);
  remove_timer(L, s, pending);
  remove_disconnect_handler(L, pending);
  if (!take_callback(L, s, pending)) return 0;
  lua_replace(L, 1);
  return call_back(L, top - 1);
}

// The game event "on_map_update_notify" (trigger, map, environment, version).
int on_map_update_notify(lua_State* L) {
  lua_settop(L, 4);
  framework::log_line(L, host::Level::info,
                      "on_map_update_notify, map[" + lua::to_text(L, 2) + "] env[" +
                          lua::to_text(L, 3) + "] version[" + lua::to_text(L, 4) + "]");
  return 0;
}

void ensure_global_table(lua_State* L, const char* name) {
  if (lua_getglobal(L, name) == LUA_TNIL) {
    lua_newtable(L);
    lua_setglobal(L, name);
  }
  lua_pop(L, 1);
}

std::int64_t random_start() {
  std::random_device device;
  std::uniform_int_distribution<std::int64_t> pick(100000000, 999999999);
  return pick(device);
}

}  // namespace

int create_request(lua_State* L) { return make_request_proxy(L); }

int open_request(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  auto& s = request_state(L);
  if (!s.loaded) {
    state.load(L, module_names::lobby);
    lua_pushcfunction(L, lua::fn<framework::events::event_register>);
    framework::push_game_facade(L);
    lua_pushstring(L, "on_map_update_notify");
    lua::push<on_map_update_notify>(L);
    lua_call(L, 3, 0);
    if (host::RequestServices* services = state.services().requests) {
      services->attach(state);
      s.services = services;
      s.state = &state;
    }
    s.loaded = true;
  }
  // Ids of a module loaded again do not repeat the earlier ones.
  s.counter = random_start();
  framework::log_line(L, host::Level::info, "init request_id_top: " + std::to_string(s.counter));
  ensure_global_table(L, "updater_events");
  ensure_global_table(L, "login_events");
  lua::push<dispatch_request_event>(L);
  lua_setglobal(L, "dispatch_request_event");
  lua::push<make_request_proxy>(L);
  return 1;
}

}  // namespace lobby
