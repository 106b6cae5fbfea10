// The host's HTTP client as scripts see it: `output_stream` gives a stream
// the body of an answer is written to (`read` gives its whole text), and
// `http_request` (record {url, output}, completion) sends a GET over the
// process's client, answering (transport code, HTTP status) on the frame
// loop while the state lives. `example_page` is the page the self-checking
// examples fetch: the launch argument `example_page`, else the build's;
// `picture_host` the address the picture scenes build their picture
// addresses on: the launch argument `picture_host`, else the build's.
#include <string>

#include "framework/guard/guarded_call.hpp"
#include "framework/support/kept.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "scenes/host/host_binding.hpp"
#include "updater/support/state_link.hpp"

#ifndef CLIENT_EXAMPLE_PAGE
#define CLIENT_EXAMPLE_PAGE "http://example.com/"
#endif
#ifndef CLIENT_PICTURE_HOST
#define CLIENT_PICTURE_HOST "http://pictures.example.com"
#endif

namespace scenes {

namespace {

constexpr const char* kStream = "host output stream";

struct Requests {
  lua::Anchors anchors;
};

bool is_stream(lua_State* L, int index) { return framework::has_kept_metatable(L, index, kStream); }

// stream:read() -> the whole text written to the stream so far.
int stream_read(lua_State* L) {
  if (!is_stream(L, 1)) luaL_typeerror(L, 1, kStream);
  if (lua_getiuservalue(L, 1, 1) != LUA_TSTRING) {
    lua_pop(L, 1);
    lua_pushliteral(L, "");
  }
  return 1;
}

// output_stream() -> an empty stream.
int output_stream(lua_State* L) {
  lua_newuserdatauv(L, 0, 1);
  if (framework::push_kept_metatable(L, kStream)) {
    lua_newtable(L);
    lua::push<stream_read>(L);
    lua_setfield(L, -2, "read");
    lua_setfield(L, -2, "__index");
  }
  lua_setmetatable(L, -2);
  return 1;
}

// The answer of one request: (callback, stream or nil, body, code, status)
// on top; writes the body to the stream and calls the callback with the
// code and the status.
int finish_request(lua_State* L) {
  if (!lua_isnil(L, 2)) {
    lua_pushvalue(L, 3);
    lua_setiuservalue(L, 2, 1);
  }
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 4);
  lua_pushvalue(L, 5);
  lua_call(L, 2, 0);
  return 0;
}

std::string field_text(lua_State* L, int record, const char* name) {
  lua_getfield(L, record, name);
  if (lua_type(L, -1) != LUA_TSTRING) luaL_error(L, "the request's %s must be a text", name);
  std::string text = lua::to_text(L, -1);
  lua_pop(L, 1);
  return text;
}

// http_request(record {url, output}, completion (code, status))
int http_request(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  host::HttpRequest request;
  request.url = field_text(L, 1, "url");
  if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) {
    luaL_error(L, "the request's url must be an http or https address");
  }
  lua_getfield(L, 1, "output");
  if (!lua_isnil(L, -1) && !is_stream(L, -1)) luaL_error(L, "the request's output must be an output stream");
  auto& requests = host::ScriptState::of(L).data<Requests>();
  const int callback = requests.anchors.hold(L, 2);
  const int stream = requests.anchors.hold(L, -1);
  lua_pop(L, 1);
  updater::request(L, std::move(request), [callback, stream](lua_State* main, host::HttpResponse response) {
    auto& held = host::ScriptState::of(main).data<Requests>();
    if (!lua_checkstack(main, 7)) return;
    lua_pushcfunction(main, lua::fn<finish_request>);
    held.anchors.take(main, callback);
    held.anchors.take(main, stream);
    lua::push(main, response.body);
    lua_pushinteger(main, response.code);
    lua_pushinteger(main, response.status);
    framework::guarded_call(main, 5);
  });
  return 0;
}

// The launch argument `name`, else `fallback`.
template <const char* Name, const char* Fallback>
int setting(lua_State* L) {
  const std::string value = host::ScriptState::of(L).services().args.value(Name);
  lua::push(L, value.empty() ? std::string(Fallback) : value);
  return 1;
}
constexpr char kExamplePage[] = "example_page";
constexpr char kExamplePageDefault[] = CLIENT_EXAMPLE_PAGE;
constexpr char kPictureHost[] = "picture_host";
constexpr char kPictureHostDefault[] = CLIENT_PICTURE_HOST;

}  // namespace

const luaL_Reg kHttpFunctions[] = {
    {"output_stream", lua::fn<output_stream>},
    {"http_request", lua::fn<http_request>},
    {"example_page", lua::fn<setting<kExamplePage, kExamplePageDefault>>},
    {"picture_host", lua::fn<setting<kPictureHost, kPictureHostDefault>>},
    {nullptr, nullptr},
};

}  // namespace scenes
