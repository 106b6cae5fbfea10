// Module "Res/script/common/base/gui/control_util": operations that treat
// host control records (ui controls) and declarative component instances
// (component controls) alike: kinds, on-created tasks, searches, the
// component chain, the part registry, re-parenting and sibling order,
// property reads and writes by path, and replacing one control by another.
//
// Marker fields (`__class`, `__ext`, `__not_valid`, `__component_node`,
// `__on_created`, `__on_prop_changed`, `__ui_type`, ...) and the chain
// fields `ui`, `base`, `__part`, `prop` and `child` are the record's own,
// read and written raw. Every function takes stack indices and leaves the
// stack as it found it unless it says it pushes.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_control_util(lua_State* L);

namespace control_util {

bool is_component(lua_State* L, int value);
bool is_template(lua_State* L, int value);
bool is_component_class(lua_State* L, int value);
bool exists(lua_State* L, int control);
// Pushes the ui control of a control: a component's root, else itself.
void push_ui(lua_State* L, int control);
// Pushes the last link of the chain that starts at the control.
void push_final_ext(lua_State* L, int control);
// Pushes the final extension of the parent of the control's ui control.
void push_parent(lua_State* L, int control);
// Pushes the component whose part the control is (or nil), and its final
// extension.
void push_direct_owner(lua_State* L, int control);
void push_owner(lua_State* L, int control);
// Pushes the innermost component under creation (or nil).
void push_creating_top(lua_State* L);
void push_creating_stack(lua_State* L);
void push_creating(lua_State* L, int component);
void pop_creating(lua_State* L);

void call_after_created(lua_State* L, int control, int task);
// Runs the control's on-created tasks; the control tree calls it right
// after the host created the control.
void emit_on_created(lua_State* L, int control);
void on_prop_changed(lua_State* L, int control, int path, int value);

void register_part(lua_State* L, int control, int component, int node);
void unregister_part(lua_State* L, int control);

void push_ctrl_prop(lua_State* L, int control, int path);
void set_ctrl_prop(lua_State* L, int control, int path, int value);
void replace_ctrl(lua_State* L, int control, int value);
void move_to_new_parent(lua_State* L, int control, int parent);
void destroy_ctrl(lua_State* L, int control);
// Places the ui control among the target's siblings: 0 before it, 1 after
// it, 2 first, 3 last (anything else counts as 0).
void as_sibling_of(lua_State* L, int control, int target, lua_Integer position);

}  // namespace control_util

}  // namespace framework
