// Module "Res/script/common/base/gui/bibind": each control keeps in
// `__bibind` a tree of the selectors bound to its property paths (a node
// per path: its selectors in list positions, the child node of a longer
// path under the next key), and a change of a path is carried along them.
// A dispatch lights the (control, path) pairs it has carried; a lit pair is
// not carried again until the outermost dispatch ends, so rings of binds
// settle after one pass.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_bibind(lua_State* L);

namespace bibind {
// Registers the selector at the path on the control, or on a control
// further down its component chain; pushes the control that took it.
void register_bind(lua_State* L, int control, int path, int selector);
// The two-way form; pushes the control that took the forward registration.
void register_bibind(lua_State* L, int control, int path, int selector);
// Carries a change of the path on the control to its bound targets.
void dispatch(lua_State* L, int control, int path, int value);
}  // namespace bibind

}  // namespace framework
