/*
 * Builds selector records from text or element lists and reads, writes or visits the controls they
 * designate. Text goes through push_parsed into elements, and build splits those into a property
 * path and a narrowed control set stored under "parts". get, assign and the foreach walk then
 * expand "parts" into a flat target list through push_controls. The path length decides the mode:
 * an empty path means the controls themselves, a longer one a property on each.
 */
#include "gui/selector/selector_binding.hpp"

#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "gui/control_util/control_util_binding.hpp"
#include "gui/selector/selector_text.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

const char* const kSelectorMeta = "selector";

int l_get(lua_State* L);
int l_assign(lua_State* L);

// Leaves the metatable on the stack. It is filled only when push_kept_metatable reports a new one;
// the table of "get" and "set" becomes its __index, so a selector answers both as methods.
void push_selector_meta(lua_State* L) {
  if (!push_kept_metatable(L, kSelectorMeta)) return;
  lua_createtable(L, 0, 3);
  lua_pushliteral(L, "selector");
  lua_setfield(L, -2, "__type");
  lua::push<l_get>(L);
  lua_setfield(L, -2, "get");
  lua::push<l_assign>(L);
  lua_setfield(L, -2, "set");
  lua_setfield(L, -2, "__index");
}

}  // namespace

namespace selector {

void push_parsed(lua_State* L, int text) {
  const auto elements = parse_selector_text(lua::check_view(L, text));
  lua_createtable(L, static_cast<int>(elements.size()), 0);
  lua_Integer i = 0;
  for (const auto& element : elements) {
    lua::push(L, element);
    lua_rawseti(L, -2, ++i);
  }
}

// For the elements a, @, x, b the path becomes {a, b}, and the control set goes from the source to
// the source's parts tagged x. A "#" element gets no special handling and joins the path.
void build(lua_State* L, int elements, int source) {
  elements = lua_absindex(L, elements);
  source = lua_absindex(L, source);
  luaL_checktype(L, elements, LUA_TTABLE);
  lua_newtable(L);
  const int result = lua_gettop(L);
  // The set starts as {{source}}: the first rawseti puts the source in the inner list, the second
  // puts that list in the outer one.
  lua_createtable(L, 1, 0);
  lua_createtable(L, 1, 0);
  lua_pushvalue(L, source);
  lua_rawseti(L, -2, 1);
  lua_rawseti(L, -2, 1);
  const int parts = lua_gettop(L);
  lua_Integer path = 0;
  const auto n = static_cast<lua_Integer>(luaL_len(L, elements));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_geti(L, elements, i);
    const bool step = lua_type(L, -1) == LUA_TSTRING && lua::to_view(L, -1) == "@";
    if (!step) {
      lua_rawseti(L, result, ++path);
      continue;
    }
    lua_pop(L, 1);
    // Consumes the tag together with its "@". A trailing "@" reads past the end and gets nil; like
    // an empty tag, it leaves the control set as it is.
    lua_geti(L, elements, ++i);
    const int id = lua_gettop(L);
    if (lua_isnil(L, id) || (lua_type(L, id) == LUA_TSTRING && lua_rawlen(L, id) == 0)) {
      lua_pop(L, 1);
      continue;
    }
    lua_newtable(L);
    const int narrowed = lua_gettop(L);
    lua_Integer count = 0;
    for (lua_Integer l = 1; l <= static_cast<lua_Integer>(lua_rawlen(L, parts)); ++l) {
      lua_rawgeti(L, parts, l);
      const int list = lua_gettop(L);
      for (lua_Integer c = 1; lua_istable(L, list) && c <= static_cast<lua_Integer>(lua_rawlen(L, list)); ++c) {
        lua_rawgeti(L, list, c);
        if (control_util::is_component(L, -1) && push_raw(L, -1, "__part") == LUA_TTABLE) {
          lua_pushvalue(L, id);
          // The owner's own list is stored, not a copy, so parts added to or removed from it later
          // show up when the selector is used. An owner without a list for this tag contributes
          // nothing.
          if (lua_rawget(L, -2) == LUA_TTABLE) {
            lua_rawseti(L, narrowed, ++count);
          } else {
            lua_pop(L, 1);
          }
        }
        // Drops whatever the tests above left, at whichever point they stopped, so the next
        // control starts from the same stack height.
        lua_settop(L, list);
      }
      lua_pop(L, 1);
    }
    // Puts the narrowed set into the fixed slot of the old one; the pop after it removes the tag,
    // leaving result and parts for the next element.
    lua_replace(L, parts);
    lua_pop(L, 1);
  }
  lua_pushvalue(L, parts);
  lua_setfield(L, result, "parts");
  lua_settop(L, result);
  push_selector_meta(L);
  lua_setmetatable(L, result);
}

// Flattens the lists into a fresh table without removing duplicates, so a control present in two
// lists appears twice. A value that is no selector gives an empty list.
void push_controls(lua_State* L, int selector, bool existing_only) {
  selector = lua_absindex(L, selector);
  lua_newtable(L);
  const int targets = lua_gettop(L);
  if (!lua_istable(L, selector) || push_raw(L, selector, "parts") != LUA_TTABLE) {
    lua_settop(L, targets);
    return;
  }
  const int parts = lua_gettop(L);
  lua_Integer count = 0;
  for (lua_Integer l = 1; l <= static_cast<lua_Integer>(lua_rawlen(L, parts)); ++l) {
    lua_rawgeti(L, parts, l);
    const int list = lua_gettop(L);
    for (lua_Integer c = 1; lua_istable(L, list) && c <= static_cast<lua_Integer>(lua_rawlen(L, list)); ++c) {
      lua_rawgeti(L, list, c);
      // Either branch takes the control off the stack.
      if (!existing_only || control_util::exists(L, -1)) lua_rawseti(L, targets, ++count);
      else lua_pop(L, 1);
    }
    lua_settop(L, parts);
  }
  lua_settop(L, targets);
}

void push_targets(lua_State* L, int selector) { push_controls(L, selector, true); }

// A value without "parts" gives a single nil, while a selector whose targets are all gone gives no
// values at all.
int get(lua_State* L, int selector) {
  selector = lua_absindex(L, selector);
  if (!lua_istable(L, selector) || push_raw(L, selector, "parts") == LUA_TNIL) {
    if (lua_istable(L, selector)) lua_pop(L, 1);
    lua_pushnil(L);
    return 1;
  }
  lua_pop(L, 1);
  const bool whole = lua_rawlen(L, selector) == 0;
  push_targets(L, selector);
  const int targets = lua_gettop(L);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, targets));
  // Each target may leave one result on the stack, so room is reserved before the loop; too many
  // results raise an error.
  luaL_checkstack(L, static_cast<int>(n) + 4, "too many selector results");
  int count = 0;
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, targets, i);
    if (whole) {
      ++count;
      continue;
    }
    // The selector itself serves as the path, since its list elements are the keys.
    control_util::push_ctrl_prop(L, -1, selector);
    lua_remove(L, -2);
    // Absent values are skipped: targets holding 5, nil and 7 return 5 and 7, so a result's
    // position does not identify its target.
    if (lua_isnil(L, -1)) lua_pop(L, 1);
    else ++count;
  }
  lua_remove(L, targets);
  return count;
}

// The targets are collected before the first write, so replacing controls does not disturb the
// walk. The stack is left as it was found.
void assign(lua_State* L, int selector, int value) {
  const int top = lua_gettop(L);
  selector = lua_absindex(L, selector);
  value = lua_absindex(L, value);
  const bool whole = lua_istable(L, selector) && lua_rawlen(L, selector) == 0;
  push_targets(L, selector);
  const int targets = lua_gettop(L);
  for (lua_Integer i = 1; i <= static_cast<lua_Integer>(lua_rawlen(L, targets)); ++i) {
    lua_rawgeti(L, targets, i);
    if (whole) control_util::replace_ctrl(L, -1, value);
    else control_util::set_ctrl_prop(L, -1, selector, value);
    lua_pop(L, 1);
  }
  lua_settop(L, top);
}

}  // namespace selector

namespace {

// Serves both as the selector's "get" method and as get_by_selector.
int l_get(lua_State* L) {
  lua_settop(L, 1);
  return selector::get(L, 1);
}

int l_assign(lua_State* L) {
  lua_settop(L, 2);
  selector::assign(L, 1, 2);
  return 0;
}

int l_parse(lua_State* L) {
  selector::push_parsed(L, 1);
  return 1;
}

int l_build(lua_State* L) {
  lua_settop(L, 2);
  selector::build(L, 1, 2);
  return 1;
}

int l_select_from_string(lua_State* L) {
  lua_settop(L, 2);
  selector::push_parsed(L, 2);
  selector::build(L, -1, 1);
  return 1;
}

int l_get_by_selector_str(lua_State* L) {
  lua_settop(L, 2);
  selector::push_parsed(L, 2);
  selector::build(L, -1, 1);
  return selector::get(L, -1);
}

int foreach_k(lua_State* L, int status, lua_KContext ctx);

// Stack: 1 selector, 2 visitor, 3 targets. Calls the visitor on each target
// from position `at` on that still exists, in one loop (one C frame however
// many targets), until one answers true. After a visitor yielded, the
// continuation reads its answer and comes back here.
int foreach_from(lua_State* L, lua_KContext at) {
  lua_settop(L, 3);
  for (; at <= static_cast<lua_KContext>(lua_rawlen(L, 3)); ++at) {
    lua_rawgeti(L, 3, static_cast<lua_Integer>(at));
    if (!control_util::exists(L, -1)) {
      lua_pop(L, 1);
      continue;
    }
    lua_pushvalue(L, 2);
    lua_insert(L, -2);
    // The position travels as the continuation's context, so after a yield foreach_k knows which
    // target was being visited. A visitor that returns nothing counts as false and the walk goes
    // on.
    lua_callk(L, 1, 1, at, &lua::continuation<foreach_k>);
    const bool stop = lua_toboolean(L, -1);
    lua_settop(L, 3);
    if (stop) return 0;
  }
  return 0;
}

int foreach_k(lua_State* L, int, lua_KContext at) {
  if (lua_toboolean(L, -1)) return 0;
  return foreach_from(L, at + 1);
}

int l_foreach_target_ctrl(lua_State* L) {
  lua_settop(L, 2);
  // The controls at the start; each is asked whether it exists when its turn comes.
  selector::push_controls(L, 1, false);
  return foreach_from(L, 1);
}

}  // namespace

int open_selector(lua_State* L) {
  static constexpr luaL_Reg kFunctions[] = {
      {"assign_by_selector", lua::fn<l_assign>},
      {"get_by_selector", lua::fn<l_get>},
      {"parse_simple_selector_info", lua::fn<l_parse>},
      {"build_selector", lua::fn<l_build>},
      {"select_from_string", lua::fn<l_select_from_string>},
      {"get_by_selector_str", lua::fn<l_get_by_selector_str>},
      {"foreach_target_ctrl", lua::fn<l_foreach_target_ctrl>},
      {nullptr, nullptr}};
  lua_createtable(L, 0, 7);
  lua::set_functions(L, kFunctions);
  return 1;
}

}  // namespace framework
