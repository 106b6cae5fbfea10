// What the library's native components share: declaring a component type
// (class-based, or a declarative class), prop descriptors whose setters see
// the instance, bind writes, control rectangles and the template records
// they are built of.
#pragma once

#include <initializer_list>
#include <utility>

#include "lua/api.hpp"
#include "lua/boundary.hpp"

namespace controls::kit {

// Declares the class-based component `name` on the base type handle at
// `base` (0: the plain base component) and writes the operations onto its
// class; pushes the type handle.
void declare(lua_State* L, const char* name, int base, const luaL_Reg* operations);

// A module's opening: the component `name` declared once per state on
// `appui_basic`, kept under `handle`; pushes its type handle.
int open_on_basic(lua_State* L, const void* handle, const char* name, const luaL_Reg* operations);

// bind[field] = the value on top (popped), through the bind interface.
void write_bind(lua_State* L, int self, const char* field);
// As write_bind, through the instance's `change_bind` (only a change is
// written); plain write_bind for an instance without one.
void write_change(lua_State* L, int self, const char* field);
// change_bind[field][row] = the value on top (popped): one row's entry of
// a repeated panel, written only when it differs.
void write_row(lua_State* L, int self, const char* field, lua_Integer row);
// bind[field][row] = the value on top (popped), every time: what a row's
// component prop must hear even when the value is the one it holds.
void write_row_always(lua_State* L, int self, const char* field, lua_Integer row);
// Pushes bind[field] as the bind interface gives it.
void read_bind(lua_State* L, int self, const char* field);
// Pushes props[name].
void push_prop(lua_State* L, int self, const char* name);
// Whether props[name] is neither nil nor false.
bool prop_flag(lua_State* L, int self, const char* name);
// props[name] = the value on top (popped), through the prop's setter.
void set_prop(lua_State* L, int self, const char* name);
// Calls self:method() with no arguments and no results.
void call_method(lua_State* L, int self, const char* method);

// props[name] = {default = the value on top (popped; nil for none),
// setter = `setter` closed over the instance at `self` (none when null),
// priority when not 0}, in the record at `props`.
void add_prop(lua_State* L, int self, int props, const char* name, lua_CFunction setter,
              double priority = 0);
// The setter of a prop that writes its value to the bind field of the
// prop's name.
int bind_setter(lua_State* L);
// The instance a setter made by add_prop is closed over.
inline int setter_self() { return lua_upvalueindex(1); }
// The prop name of a bind_setter.
inline int setter_name() { return lua_upvalueindex(2); }

// Writes the value on top (popped) to the field of the bind interface the
// instance keeps in its own field `holder` (that of a tree it made of its
// own); nothing while it keeps none.
void write_held_bind(lua_State* L, int self, const char* holder, const char* field);

// Native functions made of one routine over the instance: an operation
// (self), a prop setter (the instance it is closed over) and a callback
// (the instance as its one upvalue, as follow_theme calls it).
template <void (*Op)(lua_State*, int)>
int operation(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  Op(L, 1);
  return 0;
}
template <void (*Op)(lua_State*, int)>
int setter_running(lua_State* L) {
  Op(L, setter_self());
  return 0;
}
template <void (*Op)(lua_State*, int)>
int callback_running(lua_State* L) {
  Op(L, lua_upvalueindex(1));
  return 0;
}

// An `init` hook (self) that applies the theme through Op and subscribes
// Op to theme changes (follow_theme), declared after follow_theme.
template <void (*Op)(lua_State*, int)>
int themed_init(lua_State* L);

// Subscribes `on_change` (called with the instance as its one upvalue) to
// theme changes for the instance's whole life: the subscription is given to
// its `auto_remove`.
void follow_theme(lua_State* L, int self, lua_CFunction on_change);

// Whether the instance (any table) has its control, not yet removed.
bool has_control(lua_State* L, int self);

template <void (*Op)(lua_State*, int)>
int themed_init(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  Op(L, 1);
  follow_theme(L, 1, lua::fn<callback_running<Op>>);
  return 0;
}

// A control's rectangle on the screen.
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
};
// The rectangle of the control at `control`; false before the host made it
// (and for anything that is no control).
bool rect_of(lua_State* L, int control, Rect& out);

// ---- template records ------------------------------------------------------

// Pushes the node {__ui_type = type}.
void node(lua_State* L, const char* type);
// Pushes a node of the component type whose handle is at `handle`.
void component_node(lua_State* L, int handle);
// node.bind[path] = field on the node on top; a dotted path ("layout.padding",
// "font.size", "event.on_click") nests.
void bind_to(lua_State* L, const char* path, const char* field);
// node[record][key] = number / text / flag on the node on top.
void set_in(lua_State* L, const char* record, const char* key, double value);
void set_text_in(lua_State* L, const char* record, const char* key, const char* value);
// Pops the node on top and appends it to the children of the node below.
void add_child(lua_State* L);
// Appends the instance's `children` (all, or only the first) to the
// children of the node on top; nothing when it has none.
void place_children(lua_State* L, int self, bool first_only);
// Pushes a node of the library component that the module `module` gives.
void library_node(lua_State* L, const char* module);
// node.bind = {prop = field, ...} on the node on top: the component's props
// bound to the creator's bind fields.
void bind_props(lua_State* L, std::initializer_list<std::pair<const char*, const char*>> pairs);

// ---- declarative classes ---------------------------------------------------

// Pushes the declarative component module.
void push_component_module(lua_State* L);
// node[path] = the one-way bind marker of the prop `prop`, on the node on
// top; a dotted path ("layout.grow_width", "event.on_click") nests.
void mark(lua_State* L, const char* path, const char* prop);
// node.__part_tags = {tag} on the node on top, as the tagged form of a
// template constructor gives it.
void tag(lua_State* L, const char* tag);
// Defines the definition record on top as the declarative class `name`
// and replaces it by the class.
void define_class(lua_State* L, const char* name);
// Pushes the first part the instance at `self` registered under `tag`
// (nil when none).
void push_part(lua_State* L, int self, const char* tag);
// An instance's private values (its `data` record): pushes data[name];
// data[name] = the value on top (popped), kept on the instance itself.
void push_private(lua_State* L, int self, const char* name);
void set_private(lua_State* L, int self, const char* name);
bool private_flag(lua_State* L, int self, const char* name);
void set_private_flag(lua_State* L, int self, const char* name, bool on);
// self[prop] = the native `handler` closed over the instance, the text
// `flag` and the flag `on`: a handler that sets or clears one private flag.
void set_flag_handler(lua_State* L, int self, const char* prop, lua_CFunction handler, const char* flag, bool on);
// An instance's props (or any name it reads): self[name] as a number
// (0 for none) and as a flag; self[name] = the number.
double number_at(lua_State* L, int self, const char* name);
bool flag_at(lua_State* L, int self, const char* name);
void set_number_at(lua_State* L, int self, const char* name, double value);

}  // namespace controls::kit
