// Declarative component classes: definition records made into classes
// (root template, part numbering and tags, bind markers, prop kinds), the
// class operations and the creation of instances.
#include <string>
#include <vector>

#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "gui/bibind/bibind_binding.hpp"
#include "gui/control_util/control_util_binding.hpp"
#include "gui/declarative/declarative.hpp"
#include "gui/declarative/names.hpp"
#include "gui/selector/selector_binding.hpp"
#include "gui/table_prototype/table_prototype_binding.hpp"
#include "gui/ui/deep_copy.hpp"
#include "gui/ui/ui_state.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::declarative {

namespace {

// These four serve as keys by address; their values are not read.
const char kClassOps = 0;
const char kTemplateMeta = 0;
const char kBindMeta = 0;
const char kBibindMeta = 0;

// Template trees with more nodes than this are taken for a cycle.
constexpr lua_Integer kNodeLimit = 1000000;

// Pushes the record's own list `field`, made empty when it has none.
void push_own_table(lua_State* L, int record, const char* field) {
  // Made absolute because the pushes below would shift a relative index. The read is raw, so a
  // table reachable only through a metatable does not count, and a value that is not a table is
  // replaced by an empty one.
  record = lua_absindex(L, record);
  if (push_raw(L, record, field) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  set_raw(L, record, field);
}

// Both indices are fixed before pushing. The new slot is the raw length plus one, so the list must
// have no holes.
void append_to(lua_State* L, int list, int value) {
  list = lua_absindex(L, list);
  value = lua_absindex(L, value);
  lua_pushvalue(L, value);
  lua_rawseti(L, list, static_cast<lua_Integer>(lua_rawlen(L, list)) + 1);
}

// Registers `create_component` under the type name at `name`.
void register_creation(lua_State* L, int name);

// ---- bind markers -----------------------------------------------------------

// Pushes a new marker of the kind with the path of `from` (0 for none)
// followed by the value at `key` (0 for none).
void push_new_marker(lua_State* L, MarkerKind kind, int from, int key) {
  // 0 means "none" here and must not go through lua_absindex, which would turn it into a real slot
  // number.
  if (from != 0) from = lua_absindex(L, from);
  if (key != 0) key = lua_absindex(L, key);
  lua_newtable(L);
  const int marker = lua_gettop(L);
  lua_Integer n = 0;
  if (from != 0) {
    const auto count = static_cast<lua_Integer>(lua_rawlen(L, from));
    // The path is copied, not extended in place, so a prefix can be reused: indexing the marker
    // {a, b} with c gives a new {a, b, c} and leaves {a, b} as it was.
    for (lua_Integer i = 1; i <= count; ++i) {
      lua_rawgeti(L, from, i);
      lua_rawseti(L, marker, ++n);
    }
  }
  if (key != 0) {
    lua_pushvalue(L, key);
    lua_rawseti(L, marker, ++n);
  }
  lua_pushstring(L, kind == MarkerKind::bind ? "bind" : "bibind");
  set_raw(L, marker, "__type");
  // The metatable must already be kept. push_marker makes both kinds before the first marker
  // exists, and the handlers that come here later run only through such a metatable.
  push_kept(L, kind == MarkerKind::bind ? &kBindMeta : &kBibindMeta);
  lua_setmetatable(L, marker);
}

// Runs only for keys the marker does not hold itself, so `marker[1]` reads a path element once
// there is one, while an absent name extends the path.
template <MarkerKind Kind>
int marker_index(lua_State* L) {
  lua_settop(L, 2);
  push_new_marker(L, Kind, 1, 2);
  return 1;
}

// Starts a fresh path from the argument; the called marker's own path is not carried over, so
// calling the marker {a} with "b" gives {b}.
template <MarkerKind Kind>
int marker_call(lua_State* L) {
  lua_settop(L, 2);
  push_new_marker(L, Kind, 0, 2);
  return 1;
}

template <MarkerKind Kind>
void make_marker_meta(lua_State* L, const char* key) {
  if (push_kept(L, key)) {
    lua_pop(L, 1);
    return;
  }
  lua_createtable(L, 0, 2);
  lua::push<marker_index<Kind>>(L);
  lua_setfield(L, -2, "__index");
  lua::push<marker_call<Kind>>(L);
  lua_setfield(L, -2, "__call");
  keep(L, key);
  lua_pop(L, 1);
}

// ---- definition -------------------------------------------------------------

bool game_state(lua_State* L) { return state_data(L).game_state; }

// The on-created task of one marker. Upvalues: the selector elements, the
// prop path, 1 for a one-way marker or 2 for a two-way one.
int bind_task(lua_State* L) {
  lua_settop(L, 1);
  // The closure is shared by all instances of the class and holds just the elements, so the
  // selector is built anew for the instance passed in.
  selector::build(L, lua_upvalueindex(1), 1);
  const int sel = lua_gettop(L);
  if (lua_tointeger(L, lua_upvalueindex(3)) == 1) {
    bibind::register_bind(L, 1, lua_upvalueindex(2), sel);
  } else {
    bibind::register_bibind(L, 1, lua_upvalueindex(2), sel);
  }
  return 0;
}

// Absolute stack slots set up by define_class. They stay valid because the walk's helpers push
// above them and restore the top before returning.
struct Walk {
  int cls;
  int tasks;
  int dispatch;
  int meta_bind;
  int meta_bibind;
};

// One marker found under the field `field` of node `number`: `keys` the
// keys from the field's value down to it.
void take_marker(lua_State* L, const Walk& walk, int marker, MarkerKind kind, lua_Integer number, int field,
                 int keys) {
  const int top = lua_gettop(L);
  marker = lua_absindex(L, marker);
  field = lua_absindex(L, field);
  keys = lua_absindex(L, keys);
  // Stripping the metatable and `__type` leaves a plain path list, which then serves as the
  // dispatch entry and as the task's upvalue. From here on marker_kind reports none for it, so
  // callers determine the kind beforehand.
  lua_pushnil(L);
  lua_setmetatable(L, marker);
  lua_pushnil(L);
  set_raw(L, marker, "__type");
  std::string text;
  const auto length = static_cast<lua_Integer>(lua_rawlen(L, marker));
  for (lua_Integer i = 1; i <= length; ++i) {
    lua_rawgeti(L, marker, i);
    if (i > 1) text += '.';
    text += lua::to_text(L, -1);
    lua_pop(L, 1);
  }
  // The selector elements: "@", the node's number, the field, the keys.
  lua_newtable(L);
  const int elements = lua_gettop(L);
  lua_pushliteral(L, "@");
  lua_rawseti(L, elements, 1);
  lua_pushinteger(L, number);
  lua_rawseti(L, elements, 2);
  lua_pushvalue(L, field);
  lua_rawseti(L, elements, 3);
  // Example: node 3, field `text` and keys {color} give the elements {"@", 3, "text", "color"} and
  // the location "3.text.color".
  std::string location = std::to_string(number) + "." + lua::to_text(L, field);
  const auto depth = static_cast<lua_Integer>(lua_rawlen(L, keys));
  for (lua_Integer i = 1; i <= depth; ++i) {
    lua_rawgeti(L, keys, i);
    location += "." + lua::to_text(L, -1);
    lua_rawseti(L, elements, 3 + i);
  }
  // Keyed by the joined path, so markers on the same path share one dispatch entry, while each of
  // them still gets its own task.
  lua::push(L, text);
  lua_pushvalue(L, marker);
  lua_rawset(L, walk.dispatch);
  // The path-to-locations map is filled only outside the game state. It is a set:
  // map["a.b"]["3.text"] = true, with one entry per place the path is bound.
  if (!game_state(L)) {
    const int map = kind == MarkerKind::bibind ? walk.meta_bibind : walk.meta_bind;
    lua::push(L, text);
    if (lua_rawget(L, map) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua::push(L, text);
      lua_pushvalue(L, -2);
      lua_rawset(L, map);
    }
    lua::push(L, location);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  lua_pushvalue(L, elements);
  lua_pushvalue(L, marker);
  // bind_task reads this number back: 1 registers a one-way bind, anything else a two-way one.
  lua_pushinteger(L, kind == MarkerKind::bind ? 1 : 2);
  lua::push<bind_task>(L, 3);
  append_to(L, walk.tasks, -1);
  lua_settop(L, top);
}

// Takes the markers out of the field `field` of the node.
void take_markers(lua_State* L, const Walk& walk, int node, lua_Integer number, int field, bool builtin) {
  const int top = lua_gettop(L);
  node = lua_absindex(L, node);
  field = lua_absindex(L, field);
  lua_pushvalue(L, field);
  lua_rawget(L, node);
  const int value = lua_gettop(L);
  const MarkerKind kind = marker_kind(L, value);
  if (kind != MarkerKind::none) {
    // The field itself is the marker, so the list of keys below it is empty.
    lua_newtable(L);
    take_marker(L, walk, value, kind, number, field, -1);
    lua_pushvalue(L, field);
    // The marker must leave the template, or its path list would stand there as the field's value.
    // For `array` on a built-in type 0 takes its place; other fields are cleared.
    if (builtin && lua::to_view(L, field) == "array") lua_pushinteger(L, 0);
    else lua_pushnil(L);
    lua_rawset(L, node);
    lua_settop(L, top);
    return;
  }
  // Breadth first under text keys: the queue holds record, keys pairs.
  lua_newtable(L);
  const int queue = lua_gettop(L);
  lua_newtable(L);
  const int seen = lua_gettop(L);
  lua_pushvalue(L, value);
  lua_rawseti(L, queue, 1);
  lua_newtable(L);
  lua_rawseti(L, queue, 2);
  // Slots go in pairs: records at 1, 3, 5 and their key paths at 2, 4, 6. Hence head moves by two,
  // and the limit is twice the node limit.
  lua_Integer tail = 2;
  for (lua_Integer head = 1; head < tail; head += 2) {
    if (tail > 2 * kNodeLimit) lua::raise(L, "template record too large");
    lua_rawgeti(L, queue, head);
    const int record = lua_gettop(L);
    lua_rawgeti(L, queue, head + 1);
    const int keys = lua_gettop(L);
    lua_pushvalue(L, record);
    lua_pushboolean(L, 1);
    lua_rawset(L, seen);
    lua_newtable(L);  // the markers found here: key, marker pairs
    const int found = lua_gettop(L);
    lua_Integer nfound = 0;
    lua_pushnil(L);
    while (lua_next(L, record)) {
      // Entries under number keys and values that are not tables cannot lead to a marker here, so
      // only the value is popped and the key stays for lua_next.
      if (lua_type(L, -2) != LUA_TSTRING || !lua_istable(L, -1)) {
        lua_pop(L, 1);
        continue;
      }
      if (marker_kind(L, -1) != MarkerKind::none) {
        // Stores a copy of the key, then the marker itself. Both stores pop, which leaves the
        // traversal key on top. The markers are taken out after the loop, so the record is not
        // changed under lua_next.
        lua_pushvalue(L, -2);
        lua_rawseti(L, found, ++nfound);
        lua_rawseti(L, found, ++nfound);
        continue;
      }
      lua_pushvalue(L, -1);
      // Marking a record when it is queued ends cycles and makes a shared record count once, under
      // the path it was first found by.
      if (lua_rawget(L, seen) == LUA_TNIL) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_pushboolean(L, 1);
        lua_rawset(L, seen);
        lua_rawseti(L, queue, ++tail);
        const auto n = static_cast<lua_Integer>(lua_rawlen(L, keys));
        // Each queued record needs its own copy of the path, because siblings extend the same
        // parent path with different keys.
        lua_createtable(L, static_cast<int>(n) + 1, 0);
        for (lua_Integer i = 1; i <= n; ++i) {
          lua_rawgeti(L, keys, i);
          lua_rawseti(L, -2, i);
        }
        lua_pushvalue(L, -2);
        lua_rawseti(L, -2, n + 1);
        lua_rawseti(L, queue, ++tail);
      } else {
        lua_pop(L, 2);
      }
    }
    for (lua_Integer i = 1; i <= nfound; i += 2) {
      lua_rawgeti(L, found, i);      // key
      lua_rawgeti(L, found, i + 1);  // marker
      const auto n = static_cast<lua_Integer>(lua_rawlen(L, keys));
      lua_createtable(L, static_cast<int>(n) + 1, 0);
      for (lua_Integer j = 1; j <= n; ++j) {
        lua_rawgeti(L, keys, j);
        lua_rawseti(L, -2, j);
      }
      lua_pushvalue(L, -3);
      lua_rawseti(L, -2, n + 1);
      // The -2 is the marker and the -1 its full key path. The kind is evaluated before the call
      // strips the marker.
      take_marker(L, walk, -2, marker_kind(L, -2), number, field, -1);
      lua_pushvalue(L, -3);
      lua_pushnil(L);
      lua_rawset(L, record);
      lua_pop(L, 3);
    }
    lua_settop(L, record - 1);
  }
  lua_settop(L, top);
}

void raise_not_template(lua_State* L) { lua::raise(L, "不是组件/控件模板"); }

// Walks the tree breadth first from the root at position 1 of the class.
void walk_tree(lua_State* L, const Walk& walk) {
  const int top = lua_gettop(L);
  lua_newtable(L);
  const int queue = lua_gettop(L);
  lua_newtable(L);
  const int seen = lua_gettop(L);
  lua_rawgeti(L, walk.cls, 1);
  lua_rawseti(L, queue, 1);
  lua_Integer tail = 1;
  lua_Integer number = 0;
  for (lua_Integer head = 1; head <= tail; ++head) {
    if (tail > kNodeLimit) lua::raise(L, "template tree too large");
    lua_rawgeti(L, queue, head);
    const int node = lua_gettop(L);
    ++number;
    if (!lua_istable(L, node)) raise_not_template(L);
    lua_pushvalue(L, node);
    // A node record holds a single `part_idx`, so it cannot stand at two places; this check also
    // stops cycles.
    if (lua_rawget(L, seen) != LUA_TNIL) lua::raise(L, "a template stands twice in one tree");
    lua_pop(L, 1);
    lua_pushvalue(L, node);
    lua_pushboolean(L, 1);
    lua_rawset(L, seen);
    // The message says that a component class cannot serve as a template and that `com{ ... }` is
    // to be written instead.
    if (control_util::is_component_class(L, node)) lua::raise(L, "不能使用组件类作为模板，请使用 com{ ... }");
    if (push_raw(L, node, "__ui_type") == LUA_TNIL) raise_not_template(L);
    const std::string type = lua::to_text(L, -1);
    lua_pop(L, 1);
    const bool component_template = push_raw(L, node, "__class") != LUA_TNIL;
    lua_pop(L, 1);
    // Decides only how take_markers empties a bound `array` field; slots, arrays, component
    // templates and "cui_" types have it cleared like other fields.
    const bool builtin =
        type != "__SLOT__" && type != "__ARRAY__" && !component_template && !type.starts_with("cui_");
    // The list may already hold the tag set by tagged_specialize. A node tagged "t" and named "n"
    // ends with {"t", "n"}; one with neither gets {"UNNAMED"}.
    push_own_table(L, node, "__part_tags");
    const int tags = lua_gettop(L);
    if (push_raw(L, node, "name") == LUA_TNIL) {
      lua_pop(L, 1);
      lua_pushliteral(L, "UNNAMED");
    }
    lua_rawseti(L, tags, static_cast<lua_Integer>(lua_rawlen(L, tags)) + 1);
    // The fields that may hold markers, and the children in order.
    lua_newtable(L);
    // The field names are listed first because take_markers writes to the node, which should not
    // happen in the middle of its traversal.
    const int fields = lua_gettop(L);
    lua_Integer nfields = 0;
    lua_pushnil(L);
    while (lua_next(L, node)) {
      if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1) &&
          !gui::declarative::is_private_key(lua::to_view(L, -2))) {
        lua_pushvalue(L, -2);
        lua_rawseti(L, fields, ++nfields);
      }
      lua_pop(L, 1);
    }
    for (lua_Integer i = 1; i <= nfields; ++i) {
      lua_rawgeti(L, fields, i);
      take_markers(L, walk, node, number, lua_gettop(L), builtin);
      lua_pop(L, 1);
    }
    // Children are read up to the first nil, so a hole in the list ends it. The store pops the
    // child; the final nil is popped below.
    for (lua_Integer i = 1; lua_rawgeti(L, node, i) != LUA_TNIL; ++i) lua_rawseti(L, queue, ++tail);
    lua_pop(L, 1);
    // class_create looks for this record on the template it is given to decide whether the new
    // component is a part of an enclosing one.
    lua_createtable(L, 0, 2);
    lua_pushinteger(L, number);
    lua_setfield(L, -2, "part_idx");
    lua_pushvalue(L, tags);
    lua_setfield(L, -2, "part_tags");
    set_raw(L, node, "__component_node");
    lua_settop(L, seen);
  }
  lua_pushinteger(L, number);
  set_raw(L, walk.cls, "__part_count");
  lua_settop(L, top);
}

// Marks the record at `record` and the unmarked records under its text
// keys as table props.
void mark_table_props(lua_State* L, int record) {
  const int top = lua_gettop(L);
  lua_newtable(L);
  const int queue = lua_gettop(L);
  lua_pushvalue(L, record);
  lua_rawseti(L, queue, 1);
  lua_Integer tail = 1;
  for (lua_Integer head = 1; head <= tail; ++head) {
    if (tail > kNodeLimit) lua::raise(L, "table prop too large");
    lua_rawgeti(L, queue, head);
    const int current = lua_gettop(L);
    if (push_raw(L, current, "__type") != LUA_TNIL) {
      lua_settop(L, current - 1);
      continue;
    }
    lua_pop(L, 1);
    lua_pushliteral(L, "props");
    set_raw(L, current, "__type");
    make_fallback(L, current);
    lua_pushnil(L);
    while (lua_next(L, current)) {
      if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1) &&
          !gui::declarative::is_private_key(lua::to_view(L, -2))) {
        // The store pops the value and leaves the key for lua_next; the other branch has to pop it
        // by hand.
        lua_rawseti(L, queue, ++tail);
      } else {
        lua_pop(L, 1);
      }
    }
    lua_settop(L, current - 1);
  }
  lua_settop(L, top);
}

// Pushes the field of the record as a fallback record (a new one when
// absent) and stores it back.
void own_fallback(lua_State* L, int record, const char* field) {
  push_own_table(L, record, field);
  make_fallback(L, -1);
  lua_pop(L, 1);
}

}  // namespace

// Takes the definition record and the type name, and turns that same record into the class; no
// copy is made. The order matters: the root must exist before the chain level is read from it, and
// the tree walk must fill the task list before it is stored on the class.
int define_class(lua_State* L) {
  lua_settop(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  const int cls = 1;
  lua_pushvalue(L, 2);
  set_raw(L, cls, "__ui_type");
  lua_pushvalue(L, 2);
  set_raw(L, cls, "name");
  lua_pushinteger(L, 1);
  set_raw(L, cls, "__is_component_class");
  lua_createtable(L, 0, 2);
  lua_newtable(L);
  lua_setfield(L, -2, "bind");
  lua_newtable(L);
  lua_setfield(L, -2, "bibind");
  set_raw(L, cls, "__template_metadata");
  lua_newtable(L);
  set_raw(L, cls, "__need_dispatch_props");
  push_own_table(L, cls, "prop");
  lua_pop(L, 1);

  // The root template.
  if (lua_rawgeti(L, cls, 1) == LUA_TNIL) {
    lua_pop(L, 1);
    if (push_raw(L, cls, "flatten_template") == LUA_TTABLE) {
      const int flat = lua_gettop(L);
      const auto n = static_cast<lua_Integer>(lua_rawlen(L, flat));
      std::vector<long long> positions;
      // The flat list alternates template and position: templates at 1, 3, 5 and positions at 2,
      // 4, 6.
      for (lua_Integer i = 2; i <= n; i += 2) {
        lua_rawgeti(L, flat, i);
        positions.push_back(static_cast<long long>(lua_tointeger(L, -1)));
        lua_pop(L, 1);
      }
      const auto parents = gui::declarative::flat_parents(positions);
      if (!parents.error.empty()) lua::raise(L, parents.error);
      for (size_t i = 0; i < parents.parents.size(); ++i) {
        const auto position = static_cast<lua_Integer>(i) * 2 + 1;
        // The comma expression pushes the entry and then tests it at -1.
        if (!lua_istable(L, (lua_rawgeti(L, flat, position), -1))) raise_not_template(L);
        lua_pop(L, 1);
        // Parent 0 means the entry is attached to nothing. Otherwise parent k sits at slot 2k - 1,
        // so parent 2 is slot 3, and the entry is appended to its children.
        if (parents.parents[i] == 0) continue;
        lua_rawgeti(L, flat, static_cast<lua_Integer>(parents.parents[i]) * 2 - 1);
        lua_rawgeti(L, flat, position);
        lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
        lua_pop(L, 1);
      }
      lua_rawgeti(L, flat, 1);
      lua_remove(L, flat);
    } else {
      lua_pop(L, 1);
    }
    // A top of 2 means that no branch above left a root on the stack.
    if (lua_gettop(L) == 2) {
      push_ui(L);
      lua_getfield(L, -1, "panel");
      lua_remove(L, -2);
      lua_newtable(L);
      lua_call(L, 1, 1);
    }
    lua_pushvalue(L, -1);
    lua_rawseti(L, cls, 1);
  }
  const int root = lua_gettop(L);

  // The chain level and the map of prop levels.
  lua_Integer level = 1;
  // A root made by another component class makes this one an extension of it. A class over a plain
  // control has level 1, a class over that one level 2, and so on. class_create uses the level as
  // an index into the root control's component chain.
  if (lua_istable(L, root) && push_raw(L, root, "__class") == LUA_TTABLE &&
      control_util::is_component_class(L, -1)) {
    const int base_class = lua_gettop(L);
    lua_pushvalue(L, base_class);
    set_raw(L, cls, "__base_class");
    level = raw_integer(L, base_class, "__ext_idx") + 1;
    if (push_raw(L, base_class, "__prop_def_table") != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
    }
    // The new map falls back to the base's: if the base defines `a` at level 1 and this class
    // defines `b`, `b` maps to 2 and `a` still reads 1. A prop defined again here gets the higher
    // level.
    push_fallback(L, -1);
  } else {
    lua_newtable(L);
  }
  const int levels = lua_gettop(L);
  lua_pushinteger(L, level);
  set_raw(L, cls, "__ext_idx");
  push_raw(L, cls, "prop");
  const int props = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, props)) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_pushinteger(L, level);
    lua_rawset(L, levels);
  }
  lua_pushvalue(L, levels);
  set_raw(L, cls, "__prop_def_table");
  lua_settop(L, root);

  // The tree: numbers, tags, markers.
  lua_newtable(L);
  const int tasks = lua_gettop(L);
  push_raw(L, cls, "__need_dispatch_props");
  const int dispatch = lua_gettop(L);
  push_raw(L, cls, "__template_metadata");
  lua_getfield(L, -1, "bind");
  lua_getfield(L, -2, "bibind");
  // The two metadata maps were pushed last, so they are the top two slots, `bind` below `bibind`.
  const Walk walk{cls, tasks, dispatch, lua_gettop(L) - 1, lua_gettop(L)};
  walk_tree(L, walk);
  // Only the task list is still needed on the stack; the dispatch table and the metadata are held
  // by the class.
  lua_settop(L, tasks);

  // Methods, props and the other records.
  push_own_table(L, cls, "method");
  // Methods the class does not define are taken from the defaults.
  push_default_methods(L);
  table_prototype::fall_back(L, -2, -1);
  lua_pop(L, 2);
  push_raw(L, cls, "prop");
  const int prop = lua_gettop(L);
  lua_newtable(L);
  const int builds = lua_gettop(L);
  bool any_build = false;
  lua_newtable(L);
  const int keys = lua_gettop(L);
  lua_Integer nkeys = 0;
  lua_pushnil(L);
  while (lua_next(L, prop)) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_rawseti(L, keys, ++nkeys);
  }
  for (lua_Integer i = 1; i <= nkeys; ++i) {
    lua_rawgeti(L, keys, i);
    const int key = lua_gettop(L);
    lua_pushvalue(L, key);
    lua_rawget(L, prop);
    const int def = lua_gettop(L);
    // Table definitions split in two: those with `build` are collected so that class_create can
    // compute a value for each instance, the others are marked as table props. Plain values stay
    // as they are.
    if (lua_istable(L, def)) {
      if (push_raw(L, def, "build") != LUA_TNIL) {
        lua_pushvalue(L, key);
        lua_pushvalue(L, def);
        lua_rawset(L, builds);
        any_build = true;
      } else {
        mark_table_props(L, def);
      }
    }
    lua_settop(L, keys);
  }
  // The field is set only when there is something to build, since class_create checks for a table
  // and otherwise skips that step.
  if (any_build) {
    lua_pushvalue(L, builds);
    set_raw(L, cls, "__need_build_prop");
  }
  if (lua_rawlen(L, tasks) > 0) {
    lua_pushvalue(L, tasks);
    set_raw(L, cls, "__on_created_task");
  }
  make_fallback(L, prop);
  for (const char* field : {"data", "state", "event"}) own_fallback(L, cls, field);
  lua_settop(L, 2);

  push_class_ops(L);
  lua_setmetatable(L, cls);
  register_creation(L, 2);
  lua_settop(L, cls);
  return 1;
}

namespace {

// ---- class operations ------------------------------------------------------

// After the class's `new` (which may suspend in `init`): the instance on
// top gives the control tree its root control and the component flag.
int create_component_finish(lua_State* L, int, lua_KContext) {
  push_raw(L, -1, "ui");
  lua_pushnil(L);
  lua_pushboolean(L, 1);
  return 3;
}

// Maps (template, bind store, parent) onto the six arguments of `new`: the instance name is nil,
// and false for the skip flag lets `init` run.
int create_component(lua_State* L) {
  lua_settop(L, 3);
  if (!lua_istable(L, 1) || push_raw(L, 1, "__class") != LUA_TTABLE) lua::raise(L, "不是有效的模板对象");
  const int cls = lua_gettop(L);
  lua_getfield(L, cls, "new");
  lua_pushvalue(L, cls);
  lua_pushnil(L);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_pushboolean(L, 0);
  lua_pushvalue(L, 3);
  return lua::call<create_component_finish>(L, 6, 1, 0);
}

// Raw write into the table of creators, so registering a name again replaces the earlier entry.
void register_creation(lua_State* L, int name) {
  name = lua_absindex(L, name);
  ui::push_ref(L, ui::data(L).creates);
  lua_pushvalue(L, name);
  lua::push<create_component>(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// Stamps the record at `record` as a template of the class at `cls`.
void specialize(lua_State* L, int cls, int record) {
  // The type name is copied at this moment, so a template stamped before a rename keeps the old
  // name.
  lua_pushvalue(L, cls);
  set_raw(L, record, "__class");
  push_raw(L, cls, "__ui_type");
  set_raw(L, record, "__ui_type");
  push_template_meta(L);
  lua_setmetatable(L, record);
}

// The tagged specialization. Upvalues: the class, the tag.
int tagged_specialize(lua_State* L) {
  // Replaces any tag list the record had with a list of the one tag; walk_tree later appends the
  // node's name. The closure keeps no state, so it can stamp several records.
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_createtable(L, 1, 0);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_rawseti(L, -2, 1);
  set_raw(L, 1, "__part_tags");
  specialize(L, lua_upvalueindex(1), 1);
  return 1;
}

// Two forms: `com{...}` stamps the given record and returns it, while `com "tag"` returns a
// function that waits for the record.
int class_call(lua_State* L) {
  lua_settop(L, 2);
  if (lua_type(L, 2) == LUA_TSTRING) {
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua::push<tagged_specialize>(L, 2);
    return 1;
  }
  luaL_checktype(L, 2, LUA_TTABLE);
  specialize(L, 1, 2);
  lua_settop(L, 2);
  return 1;
}

int class_rename(lua_State* L) {
  lua_settop(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TSTRING);
  push_raw(L, 1, "__ui_type");
  if (lua_rawequal(L, -1, 2)) return 0;
  print_line(L, "修改组件名 " + lua::to_text(L, -1) + " -> " + lua::to_text(L, 2));
  lua_pushvalue(L, 2);
  set_raw(L, 1, "__ui_type");
  lua_pushvalue(L, 2);
  set_raw(L, 1, "name");
  // Adds the new name and leaves the old entry in place, so templates that still carry the old
  // name can be created.
  register_creation(L, 2);
  return 0;
}

// The per-frame tick of a chain. Upvalue: its first level.
int chain_tick(lua_State* L) {
  lua_settop(L, 1);
  // Looked up on every tick, because the hook is installed by the first level and later levels may
  // have extended the chain since.
  control_util::push_final_ext(L, lua_upvalueindex(1));
  const int last = lua_gettop(L);
  lua_getfield(L, last, "update");
  lua_pushvalue(L, last);
  lua_pushvalue(L, 1);
  lua_call(L, 2, 0);
  lua_getfield(L, last, "emit");
  lua_pushvalue(L, last);
  lua_pushliteral(L, "on_tick");
  lua_pushvalue(L, 1);
  lua_call(L, 3, 0);
  return 0;
}

// The removal hook of a chain. Upvalues: its first level, the hook the
// root control held before. Every level leaves the part lists it is in
// (rows of a shrinking array go so), then the last level hears `on_remove`.
int chain_removed(lua_State* L) {
  lua_settop(L, 1);
  if (!lua_isnil(L, lua_upvalueindex(2))) {
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
  }
  control_util::push_final_ext(L, lua_upvalueindex(1));
  // Two values stay on the stack: the last level, kept for the event, and a cursor that moves down
  // through `base`. The first level's `base` is the root control, where the walk ends.
  lua_pushvalue(L, -1);
  for (int step = 0; control_util::is_component(L, -1); ++step) {
    if (step > 100000) lua::raise(L, "component chain too long");
    control_util::unregister_part(L, -1);
    push_raw(L, -1, "base");
    lua_remove(L, -2);
  }
  lua_pop(L, 1);
  lua_getfield(L, -1, "emit");
  lua_insert(L, -2);
  lua_pushliteral(L, "on_remove");
  lua_call(L, 2, 0);
  return 0;
}

}  // namespace

// Decided by metatable identity, not by the `__type` text, so a table that merely carries that
// field is not a marker.
MarkerKind marker_kind(lua_State* L, int value) {
  if (has_kept_metatable(L, value, &kBindMeta)) return MarkerKind::bind;
  if (has_kept_metatable(L, value, &kBibindMeta)) return MarkerKind::bibind;
  return MarkerKind::none;
}

void push_marker(lua_State* L, MarkerKind kind) {
  // Both metatables are made whichever kind is asked for, as marker_kind compares against both.
  make_marker_meta<MarkerKind::bind>(L, &kBindMeta);
  make_marker_meta<MarkerKind::bibind>(L, &kBibindMeta);
  push_new_marker(L, kind, 0, 0);
}

void push_ui(lua_State* L) { ui::push_ref(L, ui::data(L).ui); }

void create(lua_State* L, int tmpl, int name, int store, int parent) {
  auto at = [L](int index) {
    if (index == 0) lua_pushnil(L);
    else lua_pushvalue(L, index);
  };
  // Indices are fixed before anything is pushed; 0 stands for an absent argument and is passed on
  // as nil. Two results are left on the stack, the control first.
  tmpl = lua_absindex(L, tmpl);
  if (name != 0) name = lua_absindex(L, name);
  if (store != 0) store = lua_absindex(L, store);
  if (parent != 0) parent = lua_absindex(L, parent);
  push_ui(L);
  lua_getfield(L, -1, "create");
  lua_remove(L, -2);
  at(tmpl);
  at(name);
  at(store);
  at(parent);
  lua_call(L, 4, 2);
}

void push_class_ops(lua_State* L) {
  if (push_kept(L, &kClassOps)) return;
  static constexpr luaL_Reg kOps[] = {{"__call", lua::fn<class_call>},
                                      {"rename", lua::fn<class_rename>},
                                      {"__create", lua::fn<class_create>},
                                      {"new", lua::fn<class_new>},
                                      {nullptr, nullptr}};
  lua_createtable(L, 0, 5);
  lua::set_functions(L, kOps);
  // The table is its own `__index`, so `new`, `rename` and `__create` are reachable from the
  // class, and a field of the same name on the class itself takes precedence.
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  keep(L, &kClassOps);
}

namespace {

int template_new(lua_State* L) {
  lua_settop(L, 5);
  luaL_checktype(L, 1, LUA_TTABLE);
  if (push_raw(L, 1, "__class") != LUA_TTABLE) lua::raise(L, "不是有效的模板对象");
  const int cls = lua_gettop(L);
  lua_getfield(L, cls, "new");
  // Takes (template, name, store, skip init, parent) and passes the template third, where
  // class_new expects it.
  lua_pushvalue(L, cls);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 3);
  lua_pushvalue(L, 4);
  lua_pushvalue(L, 5);
  return lua::call<lua::results_above>(L, 6, 1, cls);
}

// After `init`, which may suspend: the instance is the result.
int new_finish(lua_State* L, int, lua_KContext ctx) {
  // The context is the instance's slot, so cutting the stack there leaves it on top as the one
  // result.
  lua_settop(L, static_cast<int>(ctx));
  return 1;
}

}  // namespace

void push_template_meta(lua_State* L) {
  if (push_kept(L, &kTemplateMeta)) return;
  lua_createtable(L, 0, 2);
  lua_createtable(L, 0, 1);
  lua::push<template_new>(L);
  lua_setfield(L, -2, "new");
  lua_setfield(L, -2, "__index");
  lua_pushliteral(L, "component_template_mt");
  lua_setfield(L, -2, "__name");
  keep(L, &kTemplateMeta);
}

// __create(class, instance name, bind store, override template, parent)
int class_create(lua_State* L) {
  lua_settop(L, 5);
  luaL_checktype(L, 1, LUA_TTABLE);
  const int cls = 1;
  lua_createtable(L, 0, 16);
  // Fixed slots from here on: 6 is the instance, 7 the root control and 8 the bind value returned
  // with it.
  const int inst = 6;
  lua_pushvalue(L, cls);
  set_raw(L, inst, "__class");
  lua_pushvalue(L, cls);
  set_raw(L, inst, "class");
  lua_newtable(L);
  set_raw(L, inst, "__part");
  lua_newtable(L);
  set_raw(L, inst, "child");

  // The root subtree, its parts registering with this instance.
  control_util::push_creating(L, inst);
  push_ui(L);
  lua_getfield(L, -1, "create");
  lua_remove(L, -2);
  lua_rawgeti(L, cls, 1);
  lua_pushvalue(L, 2);
  lua_pushnil(L);
  lua_pushnil(L);
  // A protected call, so that the creating stack is popped even when building the subtree fails;
  // the error is raised again afterwards.
  const int status = lua_pcall(L, 4, 2, 0);
  control_util::pop_creating(L);
  if (status != LUA_OK) lua_error(L);
  const int root = 7;
  if (!lua_istable(L, root)) lua::raise(L, "the root template made no control");
  lua_pushvalue(L, root);
  set_raw(L, inst, "ui");
  lua_pushvalue(L, root + 1);
  set_raw(L, inst, "bind");
  // The definition's editor metadata goes onto the root control, where the
  // editor's property panel reads it (a derived class's over its base's).
  if (push_raw(L, cls, "__metadata") == LUA_TTABLE) {
    set_raw(L, root, "__metadata");
  } else {
    lua_pop(L, 1);
  }

  // The chain.
  if (push_raw(L, root, "__component_chain") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_pushvalue(L, inst);
    set_raw(L, root, "__ext");
    lua_pushvalue(L, root);
    set_raw(L, inst, "base");
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, inst);
    lua_rawseti(L, -2, 1);
    set_raw(L, root, "__component_chain");
    lua_getfield(L, root, "on_tick");
    lua_pushvalue(L, root);
    lua_pushvalue(L, inst);
    lua::push<chain_tick>(L, 1);
    lua_call(L, 2, 0);
    lua_pushvalue(L, inst);
    // The hook already on the control becomes the second upvalue, so chain_removed still calls it
    // first.
    push_raw(L, root, "on_remove");
    lua::push<chain_removed>(L, 2);
    set_raw(L, root, "on_remove");
  } else {
    // The root already belongs to a component, so this instance goes on top: the chain {A} becomes
    // {A, B} with A.__ext = B and B.base = A. Its position in the list matches the class's
    // `__ext_idx`.
    const int chain = lua_gettop(L);
    lua_rawgeti(L, chain, static_cast<lua_Integer>(lua_rawlen(L, chain)));
    lua_pushvalue(L, -1);
    set_raw(L, inst, "base");
    lua_pushvalue(L, inst);
    set_raw(L, -2, "__ext");
    lua_pop(L, 1);
    append_to(L, chain, inst);
    lua_pop(L, 1);
  }

  // A node of an enclosing class's tree: a part of its owner.
  if (lua_istable(L, 4) && push_raw(L, 4, "__component_node") == LUA_TTABLE) {
    const int node = lua_gettop(L);
    push_part_owner(L, 5);
    if (lua_istable(L, -1)) {
      // The node record belongs to the class's template and is shared, so each registered part
      // gets its own copy.
      ui::deep_copy(L, node);
      control_util::register_part(L, inst, -2, -1);
    }
  }
  lua_settop(L, root + 1);

  push_raw(L, cls, "method");
  push_fallback(L, -1);
  set_raw(L, inst, "method");
  lua_pop(L, 1);
  // `part` and `__part` are the same table under two names, so parts registered through one show
  // in the other.
  push_raw(L, inst, "__part");
  set_raw(L, inst, "part");

  // Props: the values record, the built props, the accessor.
  push_raw(L, cls, "prop");
  push_fallback(L, -1);
  const int values = lua_gettop(L);
  if (push_raw(L, cls, "__need_build_prop") == LUA_TTABLE) {
    const int builds = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, builds)) {
      const int def = lua_gettop(L);
      // Calls build(definition, instance, key) and stores the result under the key in the
      // instance's values, over the class's definition. At this point the instance has neither its
      // `prop` accessor nor its metatable, so a build function cannot count on them.
      lua_getfield(L, def, "build");
      lua_pushvalue(L, def);
      lua_pushvalue(L, inst);
      lua_pushvalue(L, def - 1);
      lua_call(L, 3, 1);
      lua_pushvalue(L, def - 1);
      lua_insert(L, -2);
      lua_rawset(L, values);
      lua_settop(L, def - 1);
    }
  }
  lua_settop(L, values);
  push_accessor(L, values, inst);
  set_raw(L, inst, "prop");
  lua_settop(L, root + 1);

  push_raw(L, cls, "data");
  push_fallback(L, -1);
  set_raw(L, inst, "data");
  lua_pop(L, 1);

  push_instance_meta(L);
  lua_setmetatable(L, inst);

  // These tasks build selectors from the instance, so they run after its fields and metatable are
  // in place.
  if (push_raw(L, cls, "__on_created_task") == LUA_TTABLE) {
    const int tasks = lua_gettop(L);
    for (lua_Integer i = 1; i <= static_cast<lua_Integer>(lua_rawlen(L, tasks)); ++i) {
      lua_rawgeti(L, tasks, i);
      lua_pushvalue(L, inst);
      lua_call(L, 1, 0);
    }
  }
  lua_settop(L, root + 1);

  // The bound defaults, from the level that defines each path's first key.
  push_raw(L, cls, "__need_dispatch_props");
  const int dispatch = lua_gettop(L);
  push_raw(L, cls, "__prop_def_table");
  const int levels = lua_gettop(L);
  push_raw(L, root, "__component_chain");
  const int chain = lua_gettop(L);
  if (lua_istable(L, dispatch)) {
    lua_pushnil(L);
    while (lua_next(L, dispatch)) {
      const int path = lua_gettop(L);
      if (!lua_istable(L, path)) {
        lua_pop(L, 1);
        continue;
      }
      lua_rawgeti(L, path, 1);
      // Example: for the path {a, b} the level of `a` is looked up, falling back to the base's
      // map. Level 1 takes chain[1] as the source of the value; no level means the root control
      // itself.
      lua_Integer level = 0;
      if (lua_istable(L, levels)) {
        lua_gettable(L, levels);
        level = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : 0;
      }
      lua_pop(L, 1);
      if (level > 0 && lua_istable(L, chain)) lua_rawgeti(L, chain, level);
      else lua_pushnil(L);
      if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushvalue(L, root);
      }
      const int source = lua_gettop(L);
      control_util::push_ctrl_prop(L, source, path);
      push_flat_table_prop(L, -1);
      bibind::dispatch(L, source, path, lua_gettop(L));
      // Drops everything but the key, which lua_next needs to go on.
      lua_settop(L, path - 1);
    }
  }
  lua_settop(L, inst);
  return 1;
}

// new(class, instance name, template, bind store, skip init, parent)
int class_new(lua_State* L) {
  lua_settop(L, 6);
  luaL_checktype(L, 1, LUA_TTABLE);
  // The order differs between the two: class_create takes the bind store before the template.
  lua_pushcfunction(L, lua::fn<class_create>);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 4);
  lua_pushvalue(L, 3);
  lua_pushvalue(L, 6);
  lua_call(L, 5, 1);
  const int inst = 7;
  if (lua_istable(L, 3)) {
    // The entries first, then applied: writes may change the record.
    lua_newtable(L);
    const int entries = lua_gettop(L);
    lua_Integer n = 0;
    lua_pushnil(L);
    while (lua_next(L, 3)) {
      // Stores key and value in neighbouring slots, keys at odd positions, and leaves the key for
      // lua_next.
      lua_pushvalue(L, -2);
      lua_rawseti(L, entries, ++n);
      lua_rawseti(L, entries, ++n);
    }
    for (lua_Integer i = 1; i <= n; i += 2) {
      lua_rawgeti(L, entries, i);
      lua_rawgeti(L, entries, i + 1);
      const int key = lua_gettop(L) - 1;
      const int value = key + 1;
      if (lua_type(L, key) == LUA_TSTRING) {
        const std::string_view text = lua::to_view(L, key);
        if (gui::declarative::is_private_key(text)) {
        } else if (gui::declarative::is_plain_name(text)) {
          push_raw(L, inst, "prop");
          lua_pushvalue(L, key);
          lua_pushvalue(L, value);
          lua_settable(L, -3);
        } else {
          selector::push_parsed(L, key);
          selector::build(L, -1, inst);
          selector::assign(L, -1, value);
        }
      } else if (lua_type(L, key) == LUA_TNUMBER && control_util::is_template(L, value)) {
        new_child(L, inst, value, 4);
      }
      lua_settop(L, entries);
    }
    lua_settop(L, inst);
  }
  lua_settop(L, inst);
  // With the skip flag set, the instance is returned without `init`. Otherwise `init` runs last,
  // so it sees the template's props and children already applied.
  if (lua_toboolean(L, 5)) return 1;
  lua_getfield(L, inst, "init");
  lua_pushvalue(L, inst);
  lua_pushvalue(L, 3);
  return lua::call<new_finish>(L, 2, 0, inst);
}

}  // namespace framework::declarative
