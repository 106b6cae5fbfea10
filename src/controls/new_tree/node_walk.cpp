/*
 * Walks the caller's node tables, whose array parts hold the children, to link them, pick the
 * nodes of a window, search them or take one out. The walks down the tree are loops, not
 * recursion: each open level keeps its table on the Lua stack, counted from `base`, and its
 * position in a vector, and descend limits the depth to kDeepest. prepare has to run first,
 * because take_window, visible and search rely on the fields it writes. The list that search fills
 * can serve as the source of take_window.
 */
#include "controls/new_tree/node_walk.hpp"

#include <string>
#include <vector>

#include "lua/boundary.hpp"

namespace controls::new_tree {

namespace {

// The field names a walk reads, pushed once at its start.
struct Keys {
  // Stack slots of the names, not the names themselves. They hold as long as a walk doesn't cut
  // the stack below them, so each walk cleans up to its own levels and drops the keys at its end.
  int show, expand, parent, level, text;
  explicit Keys(lua_State* L) {
    luaL_checkstack(L, 8, "tree walk");
    show = push(L, "show");
    expand = push(L, "real_expand");
    parent = push(L, "parent");
    level = push(L, "node_level");
    text = push(L, "text");
  }

 private:
  static int push(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    return lua_gettop(L);
  }
};

// A missing field counts as false, so a node without `show` is hidden until prepare has given it
// one.
bool flag(lua_State* L, int table, int key) {
  table = lua_absindex(L, table);
  lua_pushvalue(L, key);
  lua_rawget(L, table);
  const bool on = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return on;
}

// table[key] = the value on top (popped), raw: the caller's tables are
// written in place without their metamethods.
void put(lua_State* L, int table, int key) {
  table = lua_absindex(L, table);
  lua_pushvalue(L, key);
  // lua_rawset wants the key beneath the value, while the value was here first.
  lua_insert(L, -2);
  lua_rawset(L, table);
}

void put_flag(lua_State* L, int table, int key, bool on) {
  lua_pushboolean(L, on);
  put(L, table, key);
}

// Pushes table[key], raw.
int get(lua_State* L, int table, int key) {
  table = lua_absindex(L, table);
  lua_pushvalue(L, key);
  return lua_rawget(L, table);
}

[[noreturn]] void too_deep(lua_State* L) {
  lua::raise(L, "tree_ui: nodes nested deeper than " + std::to_string(kDeepest) + " levels");
}

[[noreturn]] void too_far_up(lua_State* L) {
  lua::raise(L, "tree_ui: parent links longer than " + std::to_string(kDeepest) + " steps");
}

// Whether the table at `table` and every table up its parent links has
// `show` and `real_expand` (true for anything that is no table).
bool open_chain(lua_State* L, const Keys& keys, int table) {
  lua_pushvalue(L, table);
  for (int hops = 0; lua_istable(L, -1); ++hops) {
    // Parent links are the caller's data and may form a ring; the limit turns that into an error
    // instead of an endless loop.
    if (hops > kDeepest) too_far_up(L);
    if (!flag(L, -1, keys.show) || !flag(L, -1, keys.expand)) {
      lua_pop(L, 1);
      return false;
    }
    get(L, -1, keys.parent);
    // The parent takes the child's place, so a climb of any length uses the same few slots.
    lua_remove(L, -2);
  }
  lua_pop(L, 1);
  return true;
}

// Whether the child on top, found in the table at `holder` whose chain is
// `holder_open`, has an open chain above it: its parent link is followed
// unless it names the holder.
bool parent_open(lua_State* L, const Keys& keys, int holder, bool holder_open) {
  get(L, -1, keys.parent);
  // For the usual child the holder's known answer is enough; otherwise a node ten levels down
  // would climb ten links again.
  const bool open = lua_rawequal(L, -1, holder) ? holder_open : open_chain(L, keys, lua_gettop(L));
  lua_pop(L, 1);
  return open;
}

// Looks at entry 1 alone, so a table without it is a leaf whatever other fields it has.
bool has_entries(lua_State* L, int table) {
  const bool some = lua_rawgeti(L, table, 1) != LUA_TNIL;
  lua_pop(L, 1);
  return some;
}

// Enters the table on top as the next level of a walk.
template <class Frame>
void descend(lua_State* L, std::vector<Frame>& frames, Frame frame) {
  // This also ends the walk of a table that contains itself. The stack check follows because each
  // level leaves one more table on the stack.
  if (frames.size() >= static_cast<size_t>(kDeepest)) too_deep(L);
  luaL_checkstack(L, 8, "tree walk");
  frames.push_back(frame);
}

void append(lua_State* L, int list, lua_Integer& length, int value) {
  lua_pushvalue(L, value);
  lua_rawseti(L, list, ++length);
}

}  // namespace

void prepare(lua_State* L, int root) {
  root = lua_absindex(L, root);
  const int top = lua_gettop(L);
  const Keys keys(L);
  // The root stands at -1 so that its direct children come out at 0.
  lua_pushinteger(L, -1);
  put(L, root, keys.level);
  put_flag(L, root, keys.show, true);
  put_flag(L, root, keys.expand, true);
  std::vector<lua_Integer> next{1};  // per level: the next entry to visit
  const int base = lua_gettop(L) + 1;
  lua_pushvalue(L, root);
  while (!next.empty()) {
    const int table = base + static_cast<int>(next.size()) - 1;
    const int type = lua_rawgeti(L, table, next.back()++);
    // The first nil ends a level: its table leaves the stack together with the vector's entry, and
    // the two must stay in step for `table` to be computed rightly.
    if (type == LUA_TNIL) {
      lua_settop(L, table - 1);
      next.pop_back();
      continue;
    }
    if (type != LUA_TTABLE) {
      lua_pop(L, 1);
      continue;
    }
    const int child = lua_gettop(L);
    // Just a missing `show` is filled in; an explicit false from the caller remains.
    if (get(L, child, keys.show) == LUA_TNIL) {
      lua_pop(L, 1);
      put_flag(L, child, keys.show, true);
    } else {
      lua_pop(L, 1);
    }
    lua_pushvalue(L, table);
    put(L, child, keys.parent);
    // With the root alone open the size is 1 and the child gets level 0; one level further down it
    // gets 1.
    lua_pushinteger(L, static_cast<lua_Integer>(next.size()) - 1);
    put(L, child, keys.level);
    if (has_entries(L, child)) {
      // The child isn't popped: it already lies where the next round expects the new level's
      // table.
      descend(L, next, lua_Integer{1});
    } else {
      lua_pop(L, 1);
    }
  }
  lua_settop(L, top);
}

bool visible(lua_State* L, int node) {
  node = lua_absindex(L, node);
  if (!lua_istable(L, node)) return false;
  const int top = lua_gettop(L);
  const Keys keys(L);
  // The node's own `real_expand` plays no part, as it decides about its children; the tables above
  // it need both flags.
  bool shown = flag(L, node, keys.show);
  if (shown) {
    get(L, node, keys.parent);
    shown = open_chain(L, keys, lua_gettop(L));
  }
  lua_settop(L, top);
  return shown;
}

lua_Integer take_window(lua_State* L, int source, bool is_list, lua_Integer top, lua_Integer capacity, int out) {
  source = lua_absindex(L, source);
  out = lua_absindex(L, out);
  const int stack_top = lua_gettop(L);
  const Keys keys(L);
  lua_Integer total = 0, taken = 0;
  const auto count = [&](int node, bool parent_is_open) {
    if (!parent_is_open || !flag(L, node, keys.show)) return;
    ++total;
    // With top 2 and capacity 3 the third, fourth and fifth visible nodes are taken. Counting goes
    // on after the window is full, because the total sizes the knob.
    if (taken < capacity && total > top) append(L, out, taken, node);
  };
  if (is_list) {
    for (lua_Integer i = 1; lua_rawgeti(L, source, i) != LUA_TNIL; ++i) {
      if (lua_istable(L, -1)) {
        get(L, -1, keys.parent);
        // Neighbours in a search list needn't share a parent, so each entry's chain is climbed
        // afresh.
        const bool open = open_chain(L, keys, lua_gettop(L));
        lua_pop(L, 1);
        count(lua_gettop(L), open);
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  } else {
    struct Frame {
      lua_Integer next;
      bool open;  // the level's table and every table up its parent links are open
    };
    std::vector<Frame> frames{{1, open_chain(L, keys, source)}};
    const int base = lua_gettop(L) + 1;
    lua_pushvalue(L, source);
    while (!frames.empty()) {
      const int table = base + static_cast<int>(frames.size()) - 1;
      const int type = lua_rawgeti(L, table, frames.back().next++);
      if (type == LUA_TNIL) {
        lua_settop(L, table - 1);
        frames.pop_back();
        continue;
      }
      if (type != LUA_TTABLE) {
        lua_pop(L, 1);
        continue;
      }
      const int child = lua_gettop(L);
      const bool above = parent_open(L, keys, table, frames.back().open);
      count(child, above);
      if (has_entries(L, child)) {
        // Closed tables are entered too, with `open` false: a child whose parent link names
        // another table is judged by that link and may still be visible.
        const bool open = above && flag(L, child, keys.show) && flag(L, child, keys.expand);
        descend(L, frames, Frame{1, open});
      } else {
        lua_pop(L, 1);
      }
    }
  }
  // The entries past the window are cleared.
  for (lua_Integer i = taken + 1; lua_rawgeti(L, out, i) != LUA_TNIL; ++i) {
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_rawseti(L, out, i);
  }
  lua_settop(L, stack_top);
  return total;
}

namespace {

// 1: the node at `node` matches, 0: it does not, -1: the test raised (its
// error on top).
int test(lua_State* L, const Keys& keys, int node, int find, int pattern) {
  lua_pushvalue(L, find);
  int nargs = 1;
  if (pattern != 0) {
    const int type = get(L, node, keys.text);
    if (type == LUA_TNUMBER) {
      lua_tostring(L, -1);  // the copy on the stack becomes its text
    } else if (type != LUA_TSTRING) {
      // A node without usable text is searched as an empty string, so the find function gets a
      // string in every case.
      lua_pop(L, 1);
      lua_pushliteral(L, "");
    }
    lua_pushvalue(L, pattern);
    nargs = 2;
  } else {
    lua_pushvalue(L, node);
  }
  // Protected, so that the error comes back to search as a result and the caller can close the
  // opened nodes before raising it.
  if (lua_pcall(L, nargs, 1, 0) != LUA_OK) return -1;
  const bool match = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return match ? 1 : 0;
}

}  // namespace

bool search(lua_State* L, int root, int find, int pattern, int out, int opened) {
  root = lua_absindex(L, root);
  find = lua_absindex(L, find);
  // 0 means that there is no pattern and must not be turned into a stack index.
  pattern = pattern == 0 ? 0 : lua_absindex(L, pattern);
  out = lua_absindex(L, out);
  opened = lua_absindex(L, opened);
  const int stack_top = lua_gettop(L);
  const Keys keys(L);
  struct Frame {
    lua_Integer next;
    lua_Integer noted;  // the list's length before the level's node went in
  };
  std::vector<Frame> frames{{1, 0}};
  lua_Integer length = 0;
  const int base = lua_gettop(L) + 1;
  lua_pushvalue(L, root);
  const auto fail = [&] {
    // Moves the error into the first slot above the caller's values, so that it is all the failed
    // search leaves behind.
    lua_copy(L, -1, stack_top + 1);
    lua_settop(L, stack_top + 1);
    return false;
  };
  const auto test_and_take = [&](int node) {
    const int result = test(L, keys, node, find, pattern);
    if (result == 1) append(L, out, length, node);
    return result >= 0;
  };
  while (!frames.empty()) {
    const int table = base + static_cast<int>(frames.size()) - 1;
    const int type = lua_rawgeti(L, table, frames.back().next++);
    if (type == LUA_TNIL) {
      lua_pop(L, 1);
      const lua_Integer noted = frames.back().noted;
      frames.pop_back();
      if (frames.empty()) break;  // the root table, never tested
      // The node went in before its subtree was searched: it stays when
      // the subtree added a match, else it is tested itself.
      if (length > noted + 1) {
        // Notes just the nodes that the search opens itself; one that was open already is not
        // recorded and so won't be closed afterwards.
        if (!flag(L, table, keys.expand)) {
          put_flag(L, table, keys.expand, true);
          lua_pushvalue(L, table);
          lua_pushboolean(L, 1);
          lua_rawset(L, opened);
        }
      } else {
        // Example: the list had 4 entries and the node went in as the fifth. A match below makes
        // it 6 and the node stays; at 5 it is taken out and goes back in if it matches by itself.
        lua_pushnil(L);
        lua_rawseti(L, out, length--);
        if (!test_and_take(table)) return fail();
      }
      lua_settop(L, table - 1);
      continue;
    }
    const int child = lua_gettop(L);
    // A hidden node takes its whole subtree out of the search.
    if (type != LUA_TTABLE || !flag(L, child, keys.show)) {
      lua_pop(L, 1);
      continue;
    }
    if (!has_entries(L, child)) {
      if (!test_and_take(child)) return fail();
      lua_pop(L, 1);
      continue;
    }
    // Entered ahead of its subtree so that parents precede their matches in the list, as on
    // screen.
    append(L, out, length, child);
    descend(L, frames, Frame{1, length - 1});
  }
  lua_settop(L, stack_top);
  return true;
}

bool remove(lua_State* L, int root, int node) {
  root = lua_absindex(L, root);
  node = lua_absindex(L, node);
  const int stack_top = lua_gettop(L);
  std::vector<lua_Integer> next{1};
  const int base = lua_gettop(L) + 1;
  lua_pushvalue(L, root);
  while (!next.empty()) {
    const int table = base + static_cast<int>(next.size()) - 1;
    const lua_Integer at = next.back()++;
    const int type = lua_rawgeti(L, table, at);
    if (type == LUA_TNIL) {
      lua_settop(L, table - 1);
      next.pop_back();
      continue;
    }
    // Compared by identity before descending; the first occurrence ends the walk.
    if (lua_rawequal(L, -1, node)) {
      const auto n = static_cast<lua_Integer>(lua_rawlen(L, table));
      // Closes the gap so that later walks, which stop at the first nil, still reach the rest: {a,
      // b, c} without b becomes {a, c}, with slot 3 cleared.
      for (lua_Integer i = at; i < n; ++i) {
        lua_rawgeti(L, table, i + 1);
        lua_rawseti(L, table, i);
      }
      lua_pushnil(L);
      lua_rawseti(L, table, n < at ? at : n);
      lua_settop(L, stack_top);
      return true;
    }
    if (type == LUA_TTABLE && has_entries(L, lua_gettop(L))) {
      descend(L, next, lua_Integer{1});
    } else {
      lua_pop(L, 1);
    }
  }
  lua_settop(L, stack_top);
  return false;
}

}  // namespace controls::new_tree
