// Module "Res/script/common/base/confirm": the state's confirm dialog.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_confirm(lua_State* L);

// The dialog's operations, for native callers once the module is loaded:
// show (text) without buttons, hide (), set_title (text); ask (text, OK
// text) -> whether OK was pressed, waiting in the running coroutine (call
// it with a continuation); set_text_style ({color, size}); is_show ().
namespace confirm {
int show(lua_State* L);
int hide(lua_State* L);
int set_title(lua_State* L);
int ask(lua_State* L);
int set_text_style(lua_State* L);
int is_show(lua_State* L);
}  // namespace confirm

}  // namespace framework
