/*
 * Records which control properties follow which others and carries a changed value along those
 * links. Registration finds the control in a component chain that defines the path, then files the
 * selector in that control's tree; the two-way form also files a selector back to the source on
 * each target. A dispatch walks the tree down the changed path, resolves the targets of the
 * selectors found there and writes the value to them. Nested dispatches in one script state share
 * the set of lit pairs, which stops a value from running round a ring.
 */
#include "gui/bibind/bibind_binding.hpp"

#include <set>
#include <string>
#include <utility>

#include "framework/support/records.hpp"
#include "gui/control_util/control_util_binding.hpp"
#include "gui/selector/selector_binding.hpp"
#include "gui/table_util/table_util_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// The dispatches under way in one state: how deep they nest and the
// (control, path) pairs carried since the outermost one began. A control is
// told apart by its record's address, which stays while the dispatch that
// lit it runs.
struct BibindData {
  int depth = 0;
  std::set<std::pair<const void*, std::string>> lit;
};

BibindData& bibind_data(lua_State* L) { return host::ScriptState::of(L).data<BibindData>(); }

// Ends one dispatch on every way out, errors included, so that a failing
// target never leaves the marks in force.
class DispatchLevel {
 public:
  explicit DispatchLevel(BibindData& data) : data_(data) { ++data_.depth; }
  DispatchLevel(const DispatchLevel&) = delete;
  DispatchLevel& operator=(const DispatchLevel&) = delete;
  ~DispatchLevel() {
    // Nested dispatches leave the marks alone; the one that brings the depth back to 0 clears
    // them, so the next change starts with none.
    if (--data_.depth == 0) data_.lit.clear();
  }

 private:
  BibindData& data_;
};

// A path's keys as one text: each key's kind and length, then its text.
std::string path_key(lua_State* L, int keys) {
  // The keys `a`, `b` give "41:a41:b", as Lua's type number for a string is 4. The lengths keep
  // `ab`, `c` ("42:ab41:c") apart from `a`, `bc` ("41:a42:bc"), and the kind keeps the number 1
  // ("31:1") apart from the text "1" ("41:1").
  std::string key;
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, keys));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, keys, i);
    const int type = lua_type(L, -1);
    std::string text;
    if (type == LUA_TSTRING || type == LUA_TNUMBER) text = lua::to_view(L, -1);
    else text = std::to_string(reinterpret_cast<std::uintptr_t>(lua_topointer(L, -1)));
    lua_pop(L, 1);
    key += static_cast<char>('0' + type);
    key += std::to_string(text.size());
    key += ':';
    key += text;
  }
  return key;
}

void push_path_or_raise(lua_State* L, int path) {
  if (!table_util::push_path(L, path)) lua::raise(L, "a bind path is a text or a list of keys");
}

}  // namespace

namespace bibind {

// Walks from the control along `base` until a class defines the path in its `prop`. When none
// does, the last control reached takes the bind. The tree is made on first use, and one copy of
// the taker is all that stays on the stack.
void register_bind(lua_State* L, int control, int path, int selector) {
  const int top = lua_gettop(L);
  control = lua_absindex(L, control);
  selector = lua_absindex(L, selector);
  push_path_or_raise(L, path);
  const int keys = lua_gettop(L);
  lua_pushvalue(L, control);
  const int taker = lua_gettop(L);
  for (int step = 0; control_util::is_component(L, taker); ++step) {
    // Bounds the walk, so a chain that leads back into itself ends in an error and not in an
    // endless loop.
    if (step > 100000) lua::raise(L, "component chain too long");
    push_raw(L, taker, "__class");
    if (lua_istable(L, -1) && lua_getfield(L, -1, "prop") == LUA_TTABLE) {
      table_util::push_prop(L, -1, keys);
      const bool defined = !lua_isnil(L, -1);
      lua_settop(L, taker);
      if (defined) break;
    }
    lua_settop(L, taker);
    if (push_raw(L, taker, "base") != LUA_TTABLE) {
      lua_pop(L, 1);
      break;
    }
    lua_replace(L, taker);
  }
  if (!lua_istable(L, taker)) lua::raise(L, "register_bind: no control");
  if (push_raw(L, taker, "__bibind") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    set_raw(L, taker, "__bibind");
  }
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, keys));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, keys, i);
    // List positions of a node hold its selectors, so a number as a path key would collide with
    // them; texts alone name child nodes.
    if (lua_type(L, -1) != LUA_TSTRING) lua::raise(L, "a bind path holds texts");
    lua_pushvalue(L, -1);
    // Steps down to the child node for this key, making it when absent; the two removes then drop
    // the key and the parent. The path `a`, `b` ends at tree.a.b, where the selector is appended
    // below.
    if (lua_rawget(L, -3) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -2);
      lua_pushvalue(L, -2);
      lua_rawset(L, -5);
    }
    lua_remove(L, -2);
    lua_remove(L, -2);
  }
  lua_pushvalue(L, selector);
  lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
  lua_pop(L, 1);
  lua_pushvalue(L, taker);
  lua_replace(L, top + 1);
  lua_settop(L, top + 1);
}

// With `a` of C bound to `b` of T, C's tree gets the selector under `a`, and T's tree gets one
// under `b` that leads to C's `a`. The way back goes only to the targets the selector gives at
// this moment.
void register_bibind(lua_State* L, int control, int path, int selector) {
  const int top = lua_gettop(L);
  control = lua_absindex(L, control);
  selector = lua_absindex(L, selector);
  push_path_or_raise(L, path);
  const int keys = lua_gettop(L);
  register_bind(L, control, keys, selector);
  // The way back leads to the control that took the forward bind, which may lie further down the
  // chain than the one passed in.
  const int source = lua_gettop(L);
  // The way back: a selector of the source alone at the registered path.
  lua_newtable(L);
  selector::build(L, -1, source);
  lua_remove(L, -2);
  const int back = lua_gettop(L);
  for (lua_Integer i = 1; i <= static_cast<lua_Integer>(lua_rawlen(L, keys)); ++i) {
    lua_rawgeti(L, keys, i);
    lua_rawseti(L, back, i);
  }
  selector::push_targets(L, selector);
  const int targets = lua_gettop(L);
  for (lua_Integer i = 1; i <= static_cast<lua_Integer>(lua_rawlen(L, targets)); ++i) {
    lua_rawgeti(L, targets, i);
    // The selector serves as the path here: its list part holds the keys of the property on the
    // target.
    register_bind(L, -1, selector, back);
    lua_pop(L, 2);
  }
  lua_pushvalue(L, source);
  lua_replace(L, top + 1);
  lua_settop(L, top + 1);
}

void dispatch(lua_State* L, int control, int path, int value) {
  const int top = lua_gettop(L);
  control = lua_absindex(L, control);
  value = lua_absindex(L, value);
  // Looks at this control's own tree alone and does not walk the component chain, so a change must
  // be reported on the control that register_bind returned.
  if (!lua_istable(L, control) || push_raw(L, control, "__bibind") != LUA_TTABLE) {
    lua_settop(L, top);
    return;
  }
  const int registry = lua_gettop(L);
  push_path_or_raise(L, path);
  const int keys = lua_gettop(L);
  auto& data = bibind_data(L);
  // The pair is lit before any target is written, so a bind leading back here finds it and stops.
  // A pair already lit returns without touching the depth.
  if (!data.lit.emplace(lua_topointer(L, control), path_key(L, keys)).second) {
    lua_settop(L, top);
    return;
  }
  DispatchLevel level(data);
  lua_pushvalue(L, registry);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, keys));
  // Goes down one key at a time, keeping just the current node; a missing child ends the descent,
  // and nothing is bound to that path.
  for (lua_Integer i = 1; i <= n && lua_istable(L, -1); ++i) {
    lua_rawgeti(L, keys, i);
    lua_rawget(L, -2);
    lua_remove(L, -2);
  }
  if (n == 0 || !lua_istable(L, -1)) {
    lua_settop(L, top);
    return;
  }
  const int node = lua_gettop(L);
  // The length is read again on each pass, so a selector added by a target's reaction is carried
  // too.
  for (lua_Integer s = 1; s <= static_cast<lua_Integer>(lua_rawlen(L, node)); ++s) {
    lua_rawgeti(L, node, s);
    const int selector = lua_gettop(L);
    const std::string target_path = path_key(L, selector);
    // A selector without keys stands for the target control as a whole, which the value then
    // replaces.
    const bool whole = lua_rawlen(L, selector) == 0;
    selector::push_targets(L, selector);
    const int targets = lua_gettop(L);
    for (lua_Integer t = 1; t <= static_cast<lua_Integer>(lua_rawlen(L, targets)); ++t) {
      lua_rawgeti(L, targets, t);
      const int target = lua_gettop(L);
      // The lit pairs are checked for each target at its turn, because writing an earlier target
      // may have started a dispatch that reached this one.
      if (control_util::exists(L, target) && !data.lit.count({lua_topointer(L, target), target_path})) {
        if (whole) control_util::replace_ctrl(L, target, value);
        else control_util::set_ctrl_prop(L, target, selector, value);
      }
      lua_settop(L, targets);
    }
    lua_settop(L, node);
  }
  lua_settop(L, top);
}

}  // namespace bibind

namespace {

int l_dispatch(lua_State* L) {
  lua_settop(L, 3);
  if (lua_isnil(L, 1)) return 0;
  bibind::dispatch(L, 1, 2, 3);
  return 0;
}

int l_register_bibind(lua_State* L) {
  lua_settop(L, 3);
  bibind::register_bibind(L, 1, 2, 3);
  return 1;
}

int l_register_bind(lua_State* L) {
  lua_settop(L, 3);
  bibind::register_bind(L, 1, 2, 3);
  return 1;
}

}  // namespace

int open_bibind(lua_State* L) {
  static constexpr luaL_Reg kFunctions[] = {{"dispatch_bibind", lua::fn<l_dispatch>},
                                            {"register_bibind", lua::fn<l_register_bibind>},
                                            {"register_bind", lua::fn<l_register_bind>},
                                            {nullptr, nullptr}};
  lua_createtable(L, 0, 3);
  lua::set_functions(L, kFunctions);
  return 1;
}

}  // namespace framework
