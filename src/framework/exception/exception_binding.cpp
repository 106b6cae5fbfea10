// An exception is an instance of a script class made by `class`. Its own
// metatable (set by `ctor`) looks members up in its class and then in the
// exception it wraps, and carries the special operations its class defines
// directly, so a rethrown exception keeps answering for the first one.
#include "framework/exception/exception_binding.hpp"

#include <string>
#include <vector>

#include "framework/exception/exception_text.hpp"
#include "framework/module_names.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/publish.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

struct ExceptionData {
  lua::Anchors anchors;
  int exception_class = 0;  // anchor slots, 0 while empty
  int default_handler = 0;
};

ExceptionData& data_of(lua_State* L) { return host::ScriptState::of(L).data<ExceptionData>(); }

// Pushes the class `Exception`, loading the module on first use.
void push_exception_class(lua_State* L) {
  // The slot is filled by `open_exception`, so 0 means the class has not been made yet in this
  // state.
  if (data_of(L).exception_class == 0) {
    host::ScriptState::of(L).load(L, module_names::exception);
  }
  data_of(L).anchors.push(L, data_of(L).exception_class);
}

// Whether the value at `index` is an instance of `Exception` or of a class
// derived from it.
bool is_exception_instance(lua_State* L, int index) {
  index = lua_absindex(L, index);
  if (lua_type(L, index) != LUA_TTABLE) return false;
  bool result = false;
  // Read through metamethods, as the instance finds the map in its class; the map itself is keyed
  // by class tables and read raw.
  if (lua_getfield(L, index, "__supper_map") == LUA_TTABLE) {
    push_exception_class(L);
    result = lua_rawget(L, -2) != LUA_TNIL;
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return result;
}

// Pushes a new instance of the class at `cls` made with the message at
// `message`, with the traceback of the running stack from `level`.
void make_instance(lua_State* L, int cls, int message, int level) {
  // Made absolute first, since the pushes below would shift relative indices such as the -2 and -1
  // that `throw_value` passes.
  cls = lua_absindex(L, cls);
  message = lua_absindex(L, message);
  lua_getfield(L, cls, "new");
  lua_pushvalue(L, message);
  lua_call(L, 1, 1);
  if (lua_type(L, -1) == LUA_TTABLE) {
    // Taken after `new` has returned, so the constructor's frames are not in it. Level 0 would be
    // the C function running now, 1 its caller.
    luaL_traceback(L, L, nullptr, level);
    lua_setfield(L, -2, "traceback");
  }
}

int make(lua_State* L) {
  lua_settop(L, 2);
  make_instance(L, 1, 2, 2);
  return 1;
}

int make_skipping(lua_State* L) {
  lua_settop(L, 3);
  // A count of 3 gives level 4, and a negative one gives 1, the caller itself. Clamping before the
  // addition and the cast also keeps huge counts from overflowing.
  const lua_Integer count = luaL_optinteger(L, 2, 0);
  // No stack is deeper than LUAI_MAXSTACK: skipping more leaves the same nothing.
  const lua_Integer level = count < 0 ? 1 : count >= LUAI_MAXSTACK ? LUAI_MAXSTACK : 1 + count;
  make_instance(L, 1, 3, static_cast<int>(level));
  return 1;
}

// Member lookup of an instance; upvalue: its class.
int lookup(lua_State* L) {
  lua_settop(L, 2);
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(1));
  // Both nil and false count as not found in the class, and the search moves on to the wrapped
  // exception. With a field `code` of 42 on the first exception, and none in the class, the one
  // that wraps it also answers 42.
  if (lua_toboolean(L, -1)) return 1;
  lua_pop(L, 1);
  lua_pushliteral(L, "previous_exception");
  // Raw, because a normal read of a missing `previous_exception` would call this function again
  // without end.
  if (lua_rawget(L, 1) == LUA_TNIL) return 0;
  lua_pushvalue(L, 2);
  lua_gettable(L, -2);
  return lua_toboolean(L, -1) ? 1 : 0;
}

// Lua looks these up raw in the metatable and not through `__index`, so `ctor` has to copy them
// one by one. `__index` is not listed, as `ctor` sets its own.
constexpr const char* kMetamethods[] = {
    "__tostring", "__eq",  "__lt",  "__le",   "__concat", "__call", "__len",
    "__unm",      "__add", "__sub", "__mul",  "__div",    "__mod",  "__pow",
    "__idiv",     "__band", "__bor", "__bxor", "__shl",   "__shr",  "__bnot",
    "__close",    "__name",
};

int ctor(lua_State* L) {
  lua_settop(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  // The metatable must still be the class: a second run on the same instance would take the
  // replacement set below for it.
  if (!lua_getmetatable(L, 1)) lua_pushnil(L);  // the instance's class
  const int cls = 3;
  lua_createtable(L, 0, 2);
  if (lua_type(L, cls) == LUA_TTABLE) {
    for (const char* name : kMetamethods) {
      lua_pushstring(L, name);
      if (lua_rawget(L, cls) == LUA_TNIL) {
        lua_pop(L, 1);
        continue;
      }
      lua_setfield(L, -2, name);
    }
    lua_pushvalue(L, cls);
    lua::push<lookup>(L, 1);
    lua_setfield(L, -2, "__index");
  }
  lua_setmetatable(L, 1);
  lua_pushvalue(L, 2);
  lua_setfield(L, 1, "msg");
  return 0;
}

int set_traceback(lua_State* L) {
  lua_settop(L, 2);
  lua_setfield(L, 1, "traceback");
  return 0;
}

int set_previous_exception(lua_State* L) {
  lua_settop(L, 2);
  lua_setfield(L, 1, "previous_exception");
  // Drops the text cached by `to_string`, which would otherwise still describe the old chain.
  lua_pushnil(L);
  lua_setfield(L, 1, "_string");
  return 0;
}

// The text of each block of the chain that ends with the exception at
// `index`, oldest first.
std::vector<std::string> chain_blocks(lua_State* L, int index) {
  std::vector<std::string> blocks;
  std::vector<const void*> seen;
  lua_pushvalue(L, index);
  while (lua_type(L, -1) == LUA_TTABLE) {
    const void* identity = lua_topointer(L, -1);
    bool repeated = false;
    for (const void* p : seen) repeated = repeated || p == identity;
    if (repeated) break;  // a chain that wraps itself ends at the repeat
    seen.push_back(identity);

    const int e = lua_gettop(L);
    ExceptionBlock block;
    lua_getfield(L, e, "__cname");
    block.class_name = lua::to_text(L, -1);
    lua_pop(L, 1);
    // Raw reads here and below: through `lookup` a missing field would be answered by the wrapped
    // exception and show up in the wrong block.
    lua_pushliteral(L, "msg");
    lua_rawget(L, e);
    block.message = lua::to_text(L, -1);
    lua_pop(L, 1);
    lua_pushliteral(L, "traceback");
    if (lua_rawget(L, e) != LUA_TNIL) block.traceback = lua::to_text(L, -1);
    lua_pop(L, 1);
    blocks.push_back(exception_block_text(block));

    lua_pushliteral(L, "previous_exception");
    lua_rawget(L, e);
    lua_remove(L, e);
  }
  lua_pop(L, 1);
  // An exception R wrapping A was gathered as R, A and is returned as A, R.
  return {blocks.rbegin(), blocks.rend()};
}

int to_string_to_t(lua_State* L) {
  lua_settop(L, 2);
  if (lua_isnil(L, 2)) {
    lua_newtable(L);
    lua_replace(L, 2);
  }
  // New blocks go after what the table holds: with two entries and a chain of two, they land at 3
  // and 4.
  lua_Integer n = luaL_len(L, 2);
  for (const std::string& block : chain_blocks(L, 1)) {
    lua::push(L, block);
    lua_seti(L, 2, ++n);
  }
  return 1;
}

int to_string(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "class");
  push_exception_class(L);
  const bool plain = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  // An instance of a derived class gives just its class name; the chain's text is for `Exception`
  // itself.
  if (!plain) {
    lua_getfield(L, 1, "__cname");
    return 1;
  }
  lua_pushliteral(L, "_string");
  // Raw, so a rethrown exception does not return the text cached in the one it wraps.
  if (lua_rawget(L, 1) == LUA_TSTRING) return 1;
  lua_pop(L, 1);
  lua::push(L, exception_chain_text(chain_blocks(L, 1)));
  lua_pushvalue(L, -1);
  lua_setfield(L, 1, "_string");
  return 1;
}

int to_exception(lua_State* L) {
  lua_settop(L, 1);
  push_exception(L, 1, 2);
  return 1;
}

int throw_value(lua_State* L) {
  lua_settop(L, 1);
  // Throwing an instance again adds a link: `throw("x")` makes A, and `throw(A)` raises a new
  // exception with A as `previous_exception`, leaving A and its traceback as they were.
  if (is_exception_instance(L, 1)) {
    push_exception_class(L);
    lua_pushliteral(L, "rethrow exception");
    make_instance(L, -2, -1, 2);
    lua_pushvalue(L, 1);
    lua_setfield(L, -2, "previous_exception");
  } else {
    push_exception(L, 1, 2);
  }
  return lua_error(L);
}

int builtin_handler(lua_State* L) {
  log_error(L, lua::to_text(L, 1));
  return 0;
}

int get_default_exception_handler(lua_State* L) {
  auto& data = data_of(L);
  // Until a handler is set, callers get the built-in one, which logs the value as an error.
  if (data.default_handler == 0) {
    lua_pushcfunction(L, lua::fn<builtin_handler>);
  } else {
    data.anchors.push(L, data.default_handler);
  }
  return 1;
}

int set_default_exception_handler(lua_State* L) {
  lua_settop(L, 1);
  auto& data = data_of(L);
  data.anchors.set(L, data.default_handler, 1);
  return 0;
}

struct Member {
  const char* name;
  lua_CFunction function;
};

const Member kClassMembers[] = {
    {"make", lua::fn<make>},
    {"_make", lua::fn<make_skipping>},
    {"ctor", lua::fn<ctor>},
    {"set_traceback", lua::fn<set_traceback>},
    {"set_previous_exception", lua::fn<set_previous_exception>},
    {"_to_string_to_t", lua::fn<to_string_to_t>},
    {"to_string", lua::fn<to_string>},
};

}  // namespace

void push_exception(lua_State* L, int index, int level) {
  index = lua_absindex(L, index);
  if (lua_type(L, index) == LUA_TTABLE) {
    lua_getfield(L, index, "is_exception");
    const bool exception = lua_toboolean(L, -1);
    lua_pop(L, 1);
    // A flagged table is passed on as it is, so its first traceback is kept.
    if (exception) {
      lua_pushvalue(L, index);
      return;
    }
  }
  push_exception_class(L);
  make_instance(L, -1, index, level);
  lua_remove(L, -2);
}

int exception_handler(lua_State* L) {
  // Used as a message handler, this runs before the stack unwinds, so the traceback can still show
  // where the error arose.
  push_exception(L, 1, 1);
  return 1;
}

int open_exception(lua_State* L) {
  host::ScriptState::of(L).load(L, module_names::base_class);
  lua_getglobal(L, "class");
  lua_pushliteral(L, "Exception");
  lua_call(L, 1, 1);
  const int cls = lua_gettop(L);
  lua_pushboolean(L, 1);
  lua_setfield(L, cls, "is_exception");
  for (const Member& member : kClassMembers) {
    lua_pushcfunction(L, member.function);
    lua_setfield(L, cls, member.name);
  }
  // Stored in the class itself, since `ctor` copies it from there with a raw read.
  lua_getfield(L, cls, "to_string");
  lua_setfield(L, cls, "__tostring");

  auto& data = data_of(L);
  data.anchors.set(L, data.exception_class, cls);

  lua_createtable(L, 0, 3);
  const int record = lua_gettop(L);
  // Two copies: one goes into the record, the other to `publish`.
  lua_pushvalue(L, cls);
  lua_pushvalue(L, cls);
  lua_setfield(L, record, "Exception");
  publish(L, "Exception", kGlobal | kBase);
  export_function(L, record, "to_exception", lua::fn<to_exception>, "to_exception",
                  kGlobal | kBase);
  export_function(L, record, "throw", lua::fn<throw_value>, "throw", kGlobal | kBase);
  lua_pushcfunction(L, lua::fn<get_default_exception_handler>);
  publish(L, "get_default_exception_handler", kGlobal);
  lua_pushcfunction(L, lua::fn<set_default_exception_handler>);
  publish(L, "set_default_exception_handler", kGlobal);
  return 1;
}

}  // namespace framework
