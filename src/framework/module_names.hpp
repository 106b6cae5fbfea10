// The names under which the framework's modules are registered.
#pragma once

namespace framework::module_names {

inline constexpr const char* base = "base";
inline constexpr const char* log = "base.log";
inline constexpr const char* error_info = "base.error_info";
inline constexpr const char* cheat = "base.cheat";
inline constexpr const char* argv = "Res/script/common/base/argv";
inline constexpr const char* profiler = "Res/script/common/base/profiler";
inline constexpr const char* common_init = "Res/script/common/init";
inline constexpr const char* common_main = "Res/script/common/main";
inline constexpr const char* ui = "base.ui";
inline constexpr const char* ui_bind = "base.ui.bind";
inline constexpr const char* ui_tree = "base.ui.ui";

}  // namespace framework::module_names
