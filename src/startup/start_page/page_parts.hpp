// What the start page's files share: the page template and the reconnect
// dialog's, the page model's writes, and the progress binding.
#pragma once

#include <string_view>

#include "lua/api.hpp"
#include "startup/start_page/page_model.hpp"

namespace startup::start_page {

// The name of the page's touch area: the control a mini-game's user-info
// button covers.
inline constexpr const char* kTouchAreaName = "on_start_game_btn";

struct Look {
  page::Mode mode;
  double scale = 1;         // the global scale when the page is built
  bool store_only = false;  // the store-login button alone
  bool no_logo = false;     // the launch argument `game`: an empty 1 x 1 in the logo's place
};

// Pushes the page's template for `look`; the component library's index at
// `library`.
void push_page_template(lua_State* L, const Look& look, int library);
// Pushes the reconnect dialog's template.
void push_panel_template(lua_State* L);

// SetBind and GetBind for native callers: the page model's value under
// `key` becomes the value at `value` (nil removes the key), written into
// the live page too; pushes the model's value.
void set_bind(lua_State* L, std::string_view key, int value);
void push_bind(lua_State* L, std::string_view key);

// The module's members.
int SetBind(lua_State* L);
int GetBind(lua_State* L);
int CreateAndGetReconnectPanel(lua_State* L);
// Pushes a new progress binding.
void push_progress_bind(lua_State* L);

}  // namespace startup::start_page
