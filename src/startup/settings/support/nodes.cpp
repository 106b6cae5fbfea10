/*
 * Edits the template node on top of the Lua stack, partly by itself and partly through the
 * component kit and the template helpers. The setters leave the node on top, so calls can follow
 * one another. A nested record is fetched or made, filled and popped within one call. A child is
 * built above its parent and folded into it by add, after which the parent is on top again; a
 * forgotten add makes later setters write to the wrong node.
 */
#include "startup/settings/support/nodes.hpp"

#include "controls/support/component_kit.hpp"
#include "framework/support/templates.hpp"
#include "lua/stack.hpp"
#include "startup/settings/merge/merge_binding.hpp"

namespace startup::settings::nodes {

namespace kit = controls::kit;

namespace {

// Pushes node[record], made when absent (or no table).
void sub(lua_State* L, const char* record) {
  if (lua_getfield(L, -1, record) != LUA_TTABLE) {
    lua_pop(L, 1);
    // The wrong value is gone, so the node is at -1, then at -3 below the new table and its copy.
    // Storing the copy pops it and leaves the record on top.
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, record);
  }
}

}  // namespace

void node(lua_State* L, const char* type) { kit::node(L, type); }

void layout(lua_State* L, const char* key, double value) { kit::set_in(L, "layout", key, value); }

void layout(lua_State* L, const char* key, const char* value) { kit::set_text_in(L, "layout", key, value); }

void layout_pair(lua_State* L, const char* key, double a, double b) {
  sub(L, "layout");
  pair(L, key, a, b);
  lua_pop(L, 1);
}

// Replaces a margin set earlier as a whole, not side by side.
void margin(lua_State* L, double top, double bottom, double left, double right) {
  sub(L, "layout");
  lua_createtable(L, 0, 4);
  number(L, "top", top);
  number(L, "bottom", bottom);
  number(L, "left", left);
  number(L, "right", right);
  lua_setfield(L, -2, "margin");
  lua_pop(L, 1);
}

void fill(lua_State* L) {
  layout(L, "grow_width", 1);
  layout(L, "grow_height", 1);
}

void flow(lua_State* L, const char* direction) {
  layout(L, "direction", direction);
  // Only the first letter is tested: "row" sets row_content, any other word col_content.
  layout(L, direction[0] == 'r' ? "row_content" : "col_content", "start");
}

void text(lua_State* L, const char* key, const char* value) { framework::templates::set_text(L, key, value); }

void number(lua_State* L, const char* key, double value) {
  lua::push_number(L, value);
  lua_setfield(L, -2, key);
}

void flag(lua_State* L, const char* key, bool on) { framework::templates::set_flag(L, key, on); }

void pair(lua_State* L, const char* key, double a, double b) {
  lua_createtable(L, 2, 0);
  lua::push_number(L, a);
  lua_rawseti(L, -2, 1);
  lua::push_number(L, b);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -2, key);
}

void border_percent(lua_State* L, std::initializer_list<double> fractions) {
  lua_createtable(L, static_cast<int>(fractions.size()), 0);
  lua_Integer at = 0;
  for (double fraction : fractions) {
    lua::push_number(L, fraction);
    lua_rawseti(L, -2, ++at);
  }
  lua_setfield(L, -2, "border_percent");
  flag(L, "ignore_border", true);
}

void font_size(lua_State* L, double size) { kit::set_in(L, "font", "size", size); }

void bind(lua_State* L, const char* path, const char* field) { kit::bind_to(L, path, field); }

void bind_or(lua_State* L, const char* path, int key, const char* placeholder) {
  // Key 0 stays 0 and so selects the placeholder.
  key = key < 0 ? lua_absindex(L, key) : key;
  // The strict type test keeps numbers out; lua_tostring would turn one into a string in the
  // caller's slot.
  if (key != 0 && lua_type(L, key) == LUA_TSTRING) kit::bind_to(L, path, lua_tostring(L, key));
  else kit::bind_to(L, path, placeholder);
}

void extend_layout(lua_State* L, int extra) {
  // Fixed before sub pushes the layout record, which would shift a relative index.
  extra = lua_absindex(L, extra);
  if (!lua_istable(L, extra)) return;
  sub(L, "layout");
  merge_into(L, -1, extra);
  lua_pop(L, 1);
}

void add(lua_State* L) { kit::add_child(L); }

void add_all(lua_State* L, int list) {
  list = lua_absindex(L, list);
  if (!lua_istable(L, list)) return;
  append_children(L, -1, list);
}

}  // namespace startup::settings::nodes
