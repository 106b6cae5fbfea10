// `appui_form`: a scrollable column of labelled rows whose editors come
// from row types registered on each instance, with one value record for
// all rows and a filter by text pattern or predicate.
#pragma once

#include "lua/api.hpp"

namespace controls {

// The module's value: the type handle of `appui_form`.
int open_form(lua_State* L);

namespace form {

// The form's definition step (its `define`), for a derived form to run
// first: (self).
int define(lua_State* L);
// Registers the row type `name` on the form instance at `self`, with the
// template and the start function at `tmpl` and `init` (either may be
// nil): the form's `add_type`.
void add_type(lua_State* L, int self, const char* name, int tmpl, int init);
// Pushes the form's `style` prop (the default accent when it holds none).
void push_style(lua_State* L, int self);

}  // namespace form

}  // namespace controls
