// The package updater's and the uploads' native modules.
#pragma once

#include "framework/module_names.hpp"
#include "host/module_registry.hpp"

namespace updater {

namespace module_names {
inline constexpr const char* local_version = "update.core.local_version";
inline constexpr const char* map_path = "update.core.map_path";
inline constexpr const char* env = "update.core.env";
inline constexpr const char* status = "update.core.status";
inline constexpr const char* replace_update_url = "update.core.replace_update_url";
inline constexpr const char* progress = "base.progress";
inline constexpr const char* upload_log = "base.upload_log";
inline constexpr const char* check_log = "base.check_log";
inline constexpr const char* replay = "base.replay";
inline constexpr const char* update = "base.update";
inline constexpr const char* upload = "upload";
inline constexpr const char* update_task = "update.core.update_task";
inline constexpr const char* download_manager = "update.core.download_manager";
inline constexpr const char* update_entry = framework::module_names::updater_entry;
}  // namespace module_names

void register_modules(host::ModuleRegistry& registry);

}  // namespace updater
