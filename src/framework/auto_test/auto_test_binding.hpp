#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "Res/script/common/auto_test": the check of the launch argument
// `test_id`, the test log report, the frame capture, and the profile marks
// (Ctrl then ".") of game states under the editor's debugger or replaying.
int open_auto_test(lua_State* L);
}  // namespace framework
