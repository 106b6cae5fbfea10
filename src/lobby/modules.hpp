// The lobby subsystem's native modules.
#pragma once

#include "host/module_registry.hpp"

namespace lobby {

namespace module_names {
// `register_modules` uses the address of this constant as a template argument, so it must stay a
// namespace-scope object; a macro or a local would not compile there.
inline constexpr const char* lobby = "base.lobby";
inline constexpr const char* lobby_path = "Res/script/common/base/lobby";
inline constexpr const char* ip = "Res/script/common/base/ip";
inline constexpr const char* request = "Res/script/common/base/request";
inline constexpr const char* account = "base.account";
}  // namespace module_names

void register_modules(host::ModuleRegistry& registry);

}  // namespace lobby
