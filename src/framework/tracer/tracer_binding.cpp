// The tracer record: `depth` (limit, current, max), `filter`, `tree` and
// `current` are its fields, and the nodes scripts read (`name`, `children`,
// `parent`, `count`, `profiler`) are Lua records. The bookkeeping underneath
// is the native call tree, held by the record under a key scripts do not
// name and checked on every use; each native node has its record, made when
// the node is, in a list kept with the tree (so neither the report nor the
// teardown recurses). The hook goes on the thread that calls `start`.
#include "framework/tracer/tracer_binding.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <new>
#include <vector>

#include "framework/profiler/profiler_binding.hpp"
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
  size_t mirrored = 1;     // native nodes that have their record (the root's is `tree`)
};

// The key under which a node record holds its native position.
const char kNodeIndex = 0;

// The threads being traced, each with its tracer record kept alive (the
// record holds the box).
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

// Writes the tree's depths into the record's `depth`; a `limit` written
// there since is the tree's limit from now on.
void sync_depth(lua_State* L, int record, Box& box) {
  if (push_raw(L, record, "depth") == LUA_TTABLE) {
    lua_pushinteger(L, box.tree.depth());
    set_raw(L, -2, "current");
    lua_pushinteger(L, box.tree.max_depth());
    set_raw(L, -2, "max");
    int is_integer = 0;
    lua_pushliteral(L, "limit");
    lua_rawget(L, -2);
    const lua_Integer limit = lua_tointegerx(L, -1, &is_integer);
    lua_pop(L, 1);
    if (is_integer && limit != box.tree.limit()) {
      box.tree.set_limit(static_cast<int>(std::clamp<lua_Integer>(limit, 0, lua_Integer{1} << 30)));
    }
  }
  lua_pop(L, 1);
}

// Pushes the list of node records kept with the box at `box_index`.
void push_records(lua_State* L, int box_index) { lua_getiuservalue(L, box_index, 1); }

// Makes the records of nodes the tree grew since the last event, sets the
// current node's count and the record's `current` and depths. Stack: the
// record at `record`, its box at `box_index`.
void sync_records(lua_State* L, int record, int box_index, Box& box) {
  const auto& tree = box.tree;
  push_records(L, box_index);
  const int records = lua_gettop(L);
  for (; box.mirrored < tree.size(); ++box.mirrored) {
    const auto& node = tree.at(box.mirrored);
    lua_createtable(L, 0, 5);
    const int made = lua_gettop(L);
    lua::push(L, node.name);
    lua_setfield(L, made, "name");
    lua_newtable(L);
    lua_setfield(L, made, "children");
    lua_rawgeti(L, records, static_cast<lua_Integer>(node.parent) + 1);
    const int parent = lua_gettop(L);
    lua_pushvalue(L, parent);
    lua_setfield(L, made, "parent");
    push_stopwatch(L, node.watch);
    lua_setfield(L, made, "profiler");
    lua_pushinteger(L, static_cast<lua_Integer>(box.mirrored));
    lua_rawsetp(L, made, &kNodeIndex);
    // Entered into the parent's children under its name (raw, as it is made).
    if (push_raw(L, parent, "children") == LUA_TTABLE) {
      lua::push(L, node.name);
      lua_pushvalue(L, made);
      lua_rawset(L, -3);
    }
    lua_settop(L, made);
    lua_rawseti(L, records, static_cast<lua_Integer>(box.mirrored) + 1);
  }
  const size_t current = tree.current();
  lua_rawgeti(L, records, static_cast<lua_Integer>(current) + 1);
  if (current != 0) {
    lua_pushinteger(L, tree.at(current).count);
    set_raw(L, -2, "count");
  }
  set_raw(L, record, "current");
  lua_settop(L, records - 1);
  sync_depth(L, record, box);
}

// Writes every node's stopwatch into its record's `profiler`.
void sync_profilers(lua_State* L, int box_index, const Box& box) {
  push_records(L, box_index);
  for (size_t i = 1; i < box.mirrored; ++i) {
    lua_rawgeti(L, -1, static_cast<lua_Integer>(i) + 1);
    if (push_raw(L, -1, "profiler") == LUA_TTABLE) store_stopwatch(L, -1, box.tree.at(i).watch);
    lua_pop(L, 2);
  }
  lua_pop(L, 1);
}

// The name of a function as the hook gives it: its name or "null", ":" and
// the line where it is defined.
std::string name_of(const lua_Debug& ar) {
  std::string name = ar.name ? ar.name : "null";
  name += ":" + std::to_string(ar.linedefined);
  return name;
}

// The hook: a call, tail call or return of the traced thread.
void hook(lua_State* L, lua_Debug* ar) {
  auto& data = tracing(L);
  const auto found = data.threads.find(L);
  if (found == data.threads.end() || found->second.box->reporting) return;
  Box& box = *found->second.box;
  if (!lua_checkstack(L, 8)) return;
  if (ar->event == LUA_HOOKRET) {
    box.tree.on_return(now(L));
  } else {
    lua_getinfo(L, "nS", ar);
    // Nothing of ours may leave the hook into the runtime: a call the tree
    // has no memory for goes uncounted.
    try {
      box.tree.on_call(name_of(*ar), now(L));
    } catch (const std::bad_alloc&) {
      box.tree.resume(now(L));
      return;
    }
  }
  data.anchors.push(L, found->second.slot);
  const int record = lua_gettop(L);
  lua_rawgetp(L, record, &kTreeKey);
  sync_records(L, record, record + 1, box);
  lua_settop(L, record - 1);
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
  const int box_index = lua_gettop(L);
  unhook(L);
  box.tree.start();
  sync_records(L, 1, box_index, box);
  auto& data = tracing(L);
  data.threads[L] = {&box, data.anchors.hold(L, 1)};
  lua_sethook(L, hook, LUA_MASKCALL | LUA_MASKRET, 0);
  return 0;
}

int tracer_pause(lua_State* L) {
  Box& box = box_of(L);
  box.tree.pause(now(L));
  sync_profilers(L, lua_gettop(L), box);
  return 0;
}

int tracer_resume(lua_State* L) {
  Box& box = box_of(L);
  box.tree.resume(now(L));
  sync_profilers(L, lua_gettop(L), box);
  return 0;
}

// __hook(event): the event step by hand, for the function that called it
// ("call", "tail call" or "return").
int tracer_hook(lua_State* L) {
  Box& box = box_of(L);
  const int box_index = lua_gettop(L);
  static const char* const kEvents[] = {"call", "tail call", "return", nullptr};
  const int event = luaL_checkoption(L, 2, nullptr, kEvents);
  if (event == 2) {
    box.tree.on_return(now(L));
  } else {
    lua_Debug ar;
    std::string name = "null:-1";
    if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "nS", &ar)) name = name_of(ar);
    box.tree.on_call(name, now(L));
  }
  sync_records(L, 1, box_index, box);
  return 0;
}

// The report of `nodes` at `level` with the record's `filter` (by default,
// used time above 0). Stack: the record at 1, its box at `box_index`.
std::string report_of(lua_State* L, int box_index, Box& box, const std::vector<size_t>& nodes, int level) {
  sync_depth(L, 1, box);
  sync_profilers(L, box_index, box);
  push_raw(L, 1, "filter");
  const int filter = lua_gettop(L);
  const bool own_filter = lua_isfunction(L, filter);
  struct Reporting {
    Box& box;
    explicit Reporting(Box& b) : box(b) { box.reporting = true; }
    ~Reporting() { box.reporting = false; }
  } reporting(box);
  std::string report = box.tree.report_from(nodes, level, [&](double used) {
    if (!own_filter) return used > 0;
    lua_pushvalue(L, filter);
    lua_pushnumber(L, used);
    lua_call(L, 1, 1);
    const bool keep = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return keep;
  });
  lua_settop(L, box_index);
  return report;
}

// Builds the report of the whole tree, logs it at info level and prints it.
int tracer_output(lua_State* L) {
  Box& box = box_of(L);
  const int box_index = lua_gettop(L);
  std::vector<size_t> top;
  for (const auto& entry : box.tree.at(0).children) top.push_back(entry.second);
  const std::string report = report_of(L, box_index, box, top, 0);
  log_line(L, host::Level::info, report);
  print_line(L, report);
  return 0;
}

// process(nodes, level) -> the report's text for a children map of this
// tracer's nodes at that level.
int tracer_process(lua_State* L) {
  Box& box = box_of(L);
  const int box_index = lua_gettop(L);
  luaL_checktype(L, 2, LUA_TTABLE);
  const lua_Integer level = lua::check_whole(L, luaL_optnumber(L, 3, 0), 0, 1 << 20, "tracer: process level");
  push_records(L, box_index);
  const int records = lua_gettop(L);
  std::vector<size_t> nodes;
  lua_pushnil(L);
  while (lua_next(L, 2)) {
    // Only this tracer's own node records count.
    if (lua_istable(L, -1) && lua_rawgetp(L, -1, &kNodeIndex) == LUA_TNUMBER) {
      const lua_Integer at = lua_tointeger(L, -1);
      if (at > 0 && static_cast<size_t>(at) < box.mirrored) {
        lua_rawgeti(L, records, at + 1);
        if (lua_rawequal(L, -1, -3)) nodes.push_back(static_cast<size_t>(at));
        lua_pop(L, 1);
      }
    }
    lua_settop(L, records + 1);
  }
  lua_settop(L, box_index);
  // Ties in used time go by name, as in the whole report, not by the order
  // of the script's table.
  std::sort(nodes.begin(), nodes.end(),
            [&box](size_t a, size_t b) { return box.tree.at(a).name < box.tree.at(b).name; });
  lua::push(L, report_of(L, box_index, box, nodes, static_cast<int>(level)));
  return 1;
}

int tracer_finish(lua_State* L) {
  Box& box = box_of(L);
  unhook(L);
  box.tree.finish(now(L));
  sync_records(L, 1, lua_gettop(L), box);
  lua_pop(L, 1);
  return tracer_output(L);
}

const luaL_Reg kMethods[] = {
    {"start", lua::fn<tracer_start>},
    {"finish", lua::fn<tracer_finish>},
    {"output", lua::fn<tracer_output>},
    {"pause", lua::fn<tracer_pause>},
    {"resume", lua::fn<tracer_resume>},
    {"process", lua::fn<tracer_process>},
    {"__hook", lua::fn<tracer_hook>},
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
  new (lua_newuserdatauv(L, sizeof(Box), 1)) Box{tracer::CallTree(limit)};
  if (luaL_newmetatable(L, kTreeMetatable)) {
    lua_pushcfunction(L, box_gc);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  // The root node: an empty child map and no name, count or stopwatch.
  lua_createtable(L, 0, 1);
  lua_newtable(L);
  lua_setfield(L, -2, "children");
  lua_pushvalue(L, -1);
  lua_setfield(L, record, "tree");
  lua_pushvalue(L, -1);
  lua_setfield(L, record, "current");
  lua_createtable(L, 8, 0);  // the node records by native position + 1
  lua_insert(L, -2);
  lua_rawseti(L, -2, 1);
  lua_setiuservalue(L, -2, 1);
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
