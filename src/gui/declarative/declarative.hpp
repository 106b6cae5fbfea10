// What the files of the declarative component module share: the per-state
// records (class operations, default methods, instance behaviour, prop
// accessors, template behaviour) and the operations one file offers the
// others. Every function takes stack indices and leaves the stack as it
// found it unless it says it pushes.
#pragma once

#include <string>

#include "lua/api.hpp"

namespace framework::declarative {

// Per-state counters of the module.
struct DeclarativeData {
  lua_Integer anonymous = 0;
  bool game_state = false;  // decided when the module loads
};
DeclarativeData& state_data(lua_State* L);

// The behaviour of instances (`component_base`), of prop accessors
// (`instance_table_prop_base`), the default methods
// (`component_method_base_prototype`), the class operations
// (`component_class_base_prototype`) and component templates.
void push_instance_meta(lua_State* L);
void push_accessor_meta(lua_State* L);
void push_default_methods(lua_State* L);
void push_class_ops(lua_State* L);
void push_template_meta(lua_State* L);

bool is_accessor(lua_State* L, int value);

// Pushes a new record falling back on the record at `prototype`.
void push_fallback(lua_State* L, int prototype);
// Makes the record at `record` fall back on the shared base of fallbacks.
void make_fallback(lua_State* L, int record);

// Pushes the `ui` table of the control tree.
void push_ui(lua_State* L);
// Calls `create` of `ui` with (template, name, store, parent) at the four
// indices (0 for nil); pushes the root control and the bind interface.
void create(lua_State* L, int tmpl, int name, int store, int parent);

// Pushes a prop accessor over the values record for the instance.
void push_accessor(lua_State* L, int values, int instance);
// The flat copy of a table prop (`get_table_from_table_prop`); pushes it.
void push_flat_table_prop(lua_State* L, int value);

// Raises the event on the instance when its level declares it: the default
// handler, then the connected ones, with (instance, the `nvalues` values
// above `first`). Returns whether the level declares it.
bool dispatch_event(lua_State* L, int instance, const char* name, int first, int nvalues);

// new_child(instance, template, store): pushes the child and its bind
// interface and returns 2, or returns 0 when the value is no template.
int new_child(lua_State* L, int instance, int tmpl, int store);

// Pushes the owner a part made from a node under `parent` belongs to: the
// innermost component under creation, else the owner of the parent.
void push_part_owner(lua_State* L, int parent);

// The creation functions of the part types, and their constructors.
int create_slot(lua_State* L);
int create_array(lua_State* L);
void push_part_constructor(lua_State* L, const char* type);

// Defines the record at 1 as a class named by the text at 2; returns it.
int define_class(lua_State* L);

// The class operations' creation entry: class.__create and class.new.
int class_create(lua_State* L);
int class_new(lua_State* L);

// The module's declared-name tables: every bind marker kind.
enum class MarkerKind { none, bind, bibind };
MarkerKind marker_kind(lua_State* L, int value);
void push_marker(lua_State* L, MarkerKind kind);

}  // namespace framework::declarative
