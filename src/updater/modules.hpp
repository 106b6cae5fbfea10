// The package updater's native modules.
#pragma once

#include "host/module_registry.hpp"

namespace updater {

namespace module_names {
inline constexpr const char* local_version = "update.core.local_version";
inline constexpr const char* map_path = "update.core.map_path";
inline constexpr const char* env = "update.core.env";
inline constexpr const char* status = "update.core.status";
inline constexpr const char* replace_update_url = "update.core.replace_update_url";
inline constexpr const char* progress = "base.progress";
}  // namespace module_names

void register_modules(host::ModuleRegistry& registry);

}  // namespace updater
