// The older control set: the registry `p_ui` of `base` (module
// "base.p_ui"), whose controls build an inner tree of builtin controls and
// are driven through bind stores, and the helpers its controls share for
// building templates and stores from native code.
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "framework/support/records.hpp"
#include "lua/api.hpp"
#include "lua/boundary.hpp"

namespace framework {

int open_p_ui(lua_State* L);

namespace p_ui {

// Pushes the registry, loading it first when needed.
void push_registry(lua_State* L);

// register(type, control, base_class), for native controls: the control
// definition is on top of the stack (popped); `base_class` 0 for none.
void register_control(lua_State* L, const char* type, int base_class = 0);

// Record building: set the field of the table at `record`.
void set_text(lua_State* L, int record, const char* field, std::string_view value);
void set_number(lua_State* L, int record, const char* field, double value);
void set_flag(lua_State* L, int record, const char* field, bool value);
// Sets `record.field` to a new table and pushes it.
int new_field(lua_State* L, int record, const char* field);

// Replaces the record on top by `ui[type](record)`, the builtin template.
void make_template(lua_State* L, const char* type);
// Pushes a new bind store without an enclosing one.
void push_new_store(lua_State* L);
// create(template, name, store) of `ui` (a null name: no name): pops the template, pushes the root
// control and the bind interface. `store` is a stack index.
void create(lua_State* L, const char* name, int store);
// control:add_child(child) for the control at `control`, child on top (popped).
void add_child(lua_State* L, int control);
// self:emit(event, args...) with the `nargs` values on top (popped).
void emit(lua_State* L, int self, const char* event, int nargs);
// Sets `api[name]` (through the interface, so watchers run) to the value on
// top (popped).
void write(lua_State* L, int api, const char* name);
// Copies every key of the table at `from` into the one at `to`.
void merge(lua_State* L, int from, int to);
// new_bind(): a new bind store without an enclosing one, as a control's member.
int new_bind(lua_State* L);
using framework::call_method;
// A watch map of one entry per (name, function) pair; each function gets
// the value at `self` (the instance) as its upvalue.
void push_watch(lua_State* L, int self, std::initializer_list<std::pair<const char*, lua_CFunction>> entries);
// Queues the function on top (popped) on the next-frame queue.
void queue_next(lua_State* L);
// Pushes a list of the given texts (a control's `event` or `prop` list).
void push_texts(lua_State* L, std::initializer_list<const char*> texts);
// Pushes the native function F with the value at `self` as its one upvalue.
template <lua_CFunction F>
void push_method(lua_State* L, int self) {
  lua_pushvalue(L, self);
  lua::push<F>(L, 1);
}

}  // namespace p_ui

}  // namespace framework
