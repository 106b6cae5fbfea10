// The tracer record: `depth` (limit, current, max) and `filter` are its
// fields; the call tree itself is native, held by the record under a key
// scripts do not name, and checked on every use. The hook goes on the
// thread that calls `start`.
#include "framework/tracer/tracer_binding.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <new>

#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "framework/tracer/call_tree.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

constexpr const char* kTreeMetatable = "framework.tracer.tree";
const char kTreeKey = 0;
const char kClassKey = 0;

struct Box {
  tracer::CallTree tree;
  bool reporting = false;  // the hook leaves the tree alone meanwhile
};

// The threads being traced, each with its tracer's box kept alive.
struct Tracing {
  struct Hooked {
    Box* box;
    int slot;
  };
  std::map<lua_State*, Hooked> threads;
  lua::Anchors anchors;
};

Tracing& tracing(lua_State* L) { return host::ScriptState::of(L).data<Tracing>(); }

std::int64_t now(lua_State* L) { return host::ScriptState::of(L).services().clock.system_ms(); }

// The box of the tracer record at 1; pushes it (at the top) too.
Box& box_of(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_rawgetp(L, 1, &kTreeKey);
  auto* box = static_cast<Box*>(luaL_testudata(L, -1, kTreeMetatable));
  if (!box) luaL_error(L, "not a tracer");
  return *box;
}

int box_gc(lua_State* L) {
  static_cast<Box*>(lua_touserdata(L, 1))->~Box();
  return 0;
}

// Writes the tree's depths into the record's `depth`.
void sync_depth(lua_State* L, const Box& box) {
  if (push_raw(L, 1, "depth") == LUA_TTABLE) {
    lua_pushinteger(L, box.tree.depth());
    lua_setfield(L, -2, "current");
    lua_pushinteger(L, box.tree.max_depth());
    lua_setfield(L, -2, "max");
  }
  lua_pop(L, 1);
}

// The hook: a call, tail call or return of the traced thread.
void hook(lua_State* L, lua_Debug* ar) {
  auto& threads = tracing(L).threads;
  const auto found = threads.find(L);
  if (found == threads.end() || found->second.box->reporting) return;
  auto& tree = found->second.box->tree;
  if (ar->event == LUA_HOOKRET) {
    tree.on_return(now(L));
    return;
  }
  lua_getinfo(L, "nS", ar);
  // Nothing of ours may leave the hook into the runtime: a call the tree
  // has no memory for goes uncounted.
  try {
    std::string name = ar->name ? ar->name : "null";
    name += ":" + std::to_string(ar->linedefined);
    tree.on_call(name, now(L));
  } catch (const std::bad_alloc&) {
    tree.resume(now(L));
  }
}

void unhook(lua_State* L) {
  auto& data = tracing(L);
  const auto found = data.threads.find(L);
  if (found == data.threads.end()) return;
  lua_sethook(L, nullptr, 0, 0);
  data.anchors.release(L, found->second.slot);
  data.threads.erase(found);
}

int tracer_start(lua_State* L) {
  Box& box = box_of(L);
  unhook(L);
  box.tree.start();
  auto& data = tracing(L);
  data.threads[L] = {&box, data.anchors.hold(L, -1)};
  lua_sethook(L, hook, LUA_MASKCALL | LUA_MASKRET, 0);
  return 0;
}

int tracer_pause(lua_State* L) {
  box_of(L).tree.pause(now(L));
  return 0;
}

int tracer_resume(lua_State* L) {
  box_of(L).tree.resume(now(L));
  return 0;
}

// Builds the report with the record's `filter` (by default, used time
// above 0), logs it at info level and prints it.
int tracer_output(lua_State* L) {
  Box& box = box_of(L);
  const int box_index = lua_gettop(L);
  push_raw(L, 1, "filter");
  const int filter = lua_gettop(L);
  const bool own_filter = lua_isfunction(L, filter);
  struct Reporting {
    Box& box;
    explicit Reporting(Box& b) : box(b) { box.reporting = true; }
    ~Reporting() { box.reporting = false; }
  } reporting(box);
  const std::string report = box.tree.report([&](double used) {
    if (!own_filter) return used > 0;
    lua_pushvalue(L, filter);
    lua_pushnumber(L, used);
    lua_call(L, 1, 1);
    const bool keep = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return keep;
  });
  lua_settop(L, box_index);
  sync_depth(L, box);
  log_line(L, host::Level::info, report);
  print_line(L, report);
  return 0;
}

int tracer_finish(lua_State* L) {
  Box& box = box_of(L);
  unhook(L);
  box.tree.finish(now(L));
  lua_pop(L, 1);
  return tracer_output(L);
}

const luaL_Reg kMethods[] = {
    {"start", lua::fn<tracer_start>},
    {"finish", lua::fn<tracer_finish>},
    {"output", lua::fn<tracer_output>},
    {"pause", lua::fn<tracer_pause>},
    {"resume", lua::fn<tracer_resume>},
    {nullptr, nullptr},
};

// new(settings): settings may hold `depth` (its `limit`) and `filter`.
int tracer_new(lua_State* L) {
  lua_settop(L, 1);
  int limit = tracer::CallTree::kDefaultLimit;
  if (lua_istable(L, 1)) {
    if (lua_getfield(L, 1, "depth") == LUA_TTABLE) {
      lua_getfield(L, -1, "limit");
      int is_integer = 0;
      const lua_Integer value = lua_tointegerx(L, -1, &is_integer);
      if (is_integer) limit = static_cast<int>(std::max<lua_Integer>(0, std::min<lua_Integer>(value, 1 << 30)));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  lua_createtable(L, 0, 3);
  const int record = lua_gettop(L);
  lua_createtable(L, 0, 3);
  lua_pushinteger(L, limit);
  lua_setfield(L, -2, "limit");
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "current");
  lua_pushinteger(L, 0);
  lua_setfield(L, -2, "max");
  lua_setfield(L, record, "depth");
  if (lua_istable(L, 1)) {
    lua_getfield(L, 1, "filter");
    lua_setfield(L, record, "filter");
  }
  new (lua_newuserdatauv(L, sizeof(Box), 0)) Box{tracer::CallTree(limit)};
  if (luaL_newmetatable(L, kTreeMetatable)) {
    lua_pushcfunction(L, box_gc);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  lua_rawsetp(L, record, &kTreeKey);
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kClassKey) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua::set_functions(L, kMethods);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kClassKey);
  }
  lua_setmetatable(L, record);
  return 1;
}

}  // namespace

int open_tracer(lua_State* L) {
  lua_newtable(L);
  lua_pushcfunction(L, lua::fn<tracer_new>);
  lua_setfield(L, -2, "new");
  return 1;
}

}  // namespace framework
