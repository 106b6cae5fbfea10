// Module "base.pay" (also "Res/script/common/base/pay"): the map server's
// pay-page message, added to `proto` of `base`; and its message-name
// module "base.pay.proto" (also "Res/script/common/base/pay/proto"), the
// record `S2C`. The pay page opens only over https, in the host's browser.
#pragma once

#include <string_view>

#include "lua/api.hpp"

namespace game {

int open_pay(lua_State* L);
int open_pay_proto(lua_State* L);

// Whether the address is one the pay message may open: https, with a host.
bool is_pay_address(std::string_view url);

}  // namespace game
