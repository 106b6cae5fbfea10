// The floating option lists of the single and the multi select:
// `appui_select_options` and the check list `appui_check_options`.
#pragma once

#include <optional>

#include "controls/select/list_placement.hpp"
#include "controls/support/component_kit.hpp"
#include "lua/api.hpp"

namespace controls {

int open_select_options(lua_State* L);
int open_check_options(lua_State* L);

// What the cascading list shares with these lists: an instance's rows
// (private `rows`, `status`, `hover_index`) and its placement.
namespace select {

// Keeps the list at `list` as the rows, works out each row's status
// (disabled, else selected when `selectable` and the record says so, else
// default), clears the hover and sets the row count; returns it.
lua_Integer set_rows(lua_State* L, int self, int list, bool selectable);
// Row i's text from the record at `record`, and its pointer handlers, each
// a closure over the list and the row.
void set_row(lua_State* L, int self, lua_Integer i, int record, lua_CFunction enter, lua_CFunction leave,
             lua_CFunction click);
bool row_disabled(lua_State* L, int self, lua_Integer i);
// All colours and sizes; one row's colours (ignored outside 1..rows).
void list_set_theme(lua_State* L, int self);
void list_set_option_theme(lua_State* L, int self, lua_Integer i);
// The target's and the root's rectangles, and the list's own width once
// known; false unless the list has its control and both rectangles exist.
bool placement_boxes(lua_State* L, int self, kit::Rect& target, kit::Rect& root, std::optional<double>& own_w);
// Writes the width ("auto": -1, then `again` placing the list once more
// at the next frame; otherwise `target_w`), height, scrolling height and
// position of `spot`, each only when it changed.
void apply_spot(lua_State* L, int self, const Spot& spot, double target_w, lua_CFunction again);

// Pushes a list's frame: the root (hidden, and at opacity 0 when
// `transparent`; placed, sized, layered and shown by binds), its
// background, and the scrolling panel with the content panel holding its
// first column, the row backgrounds, which take the pointer. Leaves the
// root, the scrolling panel and the content on the stack: the caller adds
// its columns to the content, then adds the content to the scrolling
// panel and that to the root (kit::add_child twice).
void push_list_frame(lua_State* L, bool transparent);
// Pushes a column of repeated rows (the bind `array`) named `name`, as
// high as its rows; full width when `grow`, else as wide as its widest row.
void push_row_column(lua_State* L, const char* name, bool grow);

}  // namespace select

}  // namespace controls
