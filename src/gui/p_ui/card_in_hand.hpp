// The older set's hand of cards: module
// "Res/script/common/base/p_ui/card_in_hand", which registers the type
// `card_in_hand` with the registry and gives the control's definition.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_p_ui_card_in_hand(lua_State* L);

}  // namespace framework
