/*
 * Builds the registration dialog's template as nested records on the Lua stack. n::node opens a
 * record on top, the calls after it fill that record, and n::add puts the finished one into the
 * record beneath. title_band, plain_row, code_row and foot therefore expect the dialog's column
 * panel on top and leave it there. Handlers and changing values appear as keys such as "phone",
 * "status" or "register".
 */
#include "startup/register/register_ui.hpp"

#include "startup/settings/support/nodes.hpp"

namespace startup::registration {

namespace {

namespace n = settings::nodes;

// The title band's 0.25 and four rows of 0.15 take 0.85 of the panel's height; the register
// button's 0.09 leaves 0.06 for the status line.
constexpr double kRowShare = 0.15;
constexpr double kCaptionShare = 0.3;
constexpr double kFontSize = 30;

int nothing(lua_State*) { return 0; }

void caption(lua_State* L, const char* words) {
  n::node(L, "label");
  n::text(L, "text", words);
  n::flag(L, "static", true);
  n::font_size(L, kFontSize);
  n::layout(L, "grow_width", kCaptionShare);
  n::layout(L, "grow_height", 1);
  n::add(L);
}

// A text input whose input events call the handler under `key`.
void field(lua_State* L, const char* key, double share, bool hidden) {
  n::node(L, "input");
  n::font_size(L, kFontSize);
  if (hidden) n::text(L, "password_mask", "*");
  n::layout(L, "grow_width", share);
  n::layout(L, "grow_height", 1);
  n::bind(L, "event.on_input", key);
  n::add(L);
}

// Leaves the row open on top of the stack; the caller fills it and closes it with n::add.
void row(lua_State* L) {
  n::node(L, "panel");
  n::layout(L, "grow_width", 1);
  n::layout(L, "grow_height", kRowShare);
  n::flow(L, "row");
}

void plain_row(lua_State* L, const char* words, const char* key, bool hidden) {
  row(L);
  caption(L, words);
  field(L, key, 1 - kCaptionShare, hidden);
  n::add(L);
}

// Closes its label but not the button itself, which code_row still has to add.
void send_code_button(lua_State* L) {
  n::node(L, "button");
  n::text(L, "image", "image/发送验证码框.png");
  n::bind(L, "image", "code_image");
  n::layout(L, "grow_width", 0.3);
  n::layout_pair(L, "ratio", 174, 48);
  n::bind(L, "event.on_click", "send_code");
  n::node(L, "label");
  n::flag(L, "static", true);
  n::fill(L);
  n::text(L, "text", "发送验证码");
  n::font_size(L, 22);
  n::bind(L, "text", "code_text");
  n::add(L);
}

// The widths fill the row: caption 0.3, input 0.4 and button 0.3.
void code_row(lua_State* L) {
  row(L);
  caption(L, "验证码");
  field(L, "code", 0.4, false);
  send_code_button(L);
  // Two closings: the button goes into the row, then the row into the dialog's panel.
  n::add(L);
  n::add(L);
}

void title_band(lua_State* L) {
  n::node(L, "panel");
  n::text(L, "image", "image/顶栏 (2).png");
  n::layout(L, "grow_width", 1);
  n::layout(L, "grow_height", 0.25);
  n::node(L, "button");
  n::text(L, "image", "image/弹框叉.png");
  n::layout(L, "grow_width", 0.08);
  n::layout_pair(L, "ratio", 1, 1);
  n::layout(L, "row_self", "end");
  n::bind(L, "event.on_click", "return_login");
  n::add(L);
  n::add(L);
}

void foot(lua_State* L) {
  n::node(L, "label");
  n::flag(L, "static", true);
  n::text(L, "text", "");
  n::font_size(L, 24);
  n::layout(L, "grow_width", 1);
  n::bind(L, "text", "status");
  n::add(L);
  n::node(L, "button");
  n::text(L, "image", "image/注册.png");
  n::layout(L, "grow_height", 0.09);
  n::layout_pair(L, "ratio", 150, 70);
  n::bind(L, "event.on_click", "register");
  n::add(L);
}

}  // namespace

void push_dialog_template(lua_State* L) {
  luaL_checkstack(L, 16, "the registration dialog");
  n::node(L, "panel");
  n::fill(L);
  n::text(L, "color", "rgba(0,0,0,0.7)");
  n::number(L, "z_index", 1001);
  n::flag(L, "swallow_event", true);
  // The event table is built by hand because on_click holds a function here, not the name of a
  // key.
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, nothing);
  lua_setfield(L, -2, "on_click");
  lua_setfield(L, -2, "event");
  n::flag(L, "show", false);
  n::bind(L, "show", "show");
  n::node(L, "panel");
  n::text(L, "image", "image/弹框.png");
  n::layout(L, "r_height", 0.664);
  n::layout_pair(L, "ratio", 684, 717);
  n::layout(L, "row_self", "center");
  n::layout(L, "col_self", "center");
  n::flow(L, "col");
  title_band(L);
  plain_row(L, "手机号", "phone", false);
  code_row(L);
  plain_row(L, "密码", "password", true);
  plain_row(L, "确认密码", "password2", true);
  foot(L);
  // Closes the inner panel; the outer layer stays on the stack as the result.
  n::add(L);
}

}  // namespace startup::registration
