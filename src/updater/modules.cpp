#include "updater/modules.hpp"

#include "lua/boundary.hpp"
#include "updater/env/env_binding.hpp"
#include "updater/local_version/local_version_binding.hpp"
#include "updater/map_path/map_path_binding.hpp"
#include "updater/progress/progress_binding.hpp"
#include "updater/status/status_binding.hpp"
#include "updater/url_rewrite/url_rewrite_binding.hpp"
#include "updater/check_log/check_log_binding.hpp"
#include "updater/log_upload/log_upload_binding.hpp"
#include "updater/publish/publish_binding.hpp"
#include "updater/replay/replay_binding.hpp"
#include "updater/update_broadcast/update_broadcast_binding.hpp"
#include "updater/update_task/update_task_binding.hpp"
#include "updater/download_manager/download_manager_binding.hpp"
#include "updater/entry/entry_binding.hpp"

namespace updater {

void register_modules(host::ModuleRegistry& registry) {
  registry.add(module_names::local_version, lua::fn<open_local_version>);
  registry.add(module_names::map_path, lua::fn<open_map_path>);
  registry.add(module_names::env, lua::fn<open_env>);
  registry.add(module_names::status, lua::fn<open_status>);
  registry.add(module_names::replace_update_url, lua::fn<open_replace_update_url>);
  registry.add(module_names::progress, lua::fn<open_progress>);
  registry.add(module_names::upload_log, lua::fn<open_upload_log>);
  registry.add(module_names::check_log, lua::fn<open_check_log>);
  registry.add(module_names::replay, lua::fn<open_replay>);
  registry.add(module_names::update, lua::fn<open_update_broadcast>);
  registry.add(module_names::upload, lua::fn<open_publish>);
  registry.add(module_names::update_task, lua::fn<open_update_task>);
  registry.add(module_names::download_manager, lua::fn<open_download_manager>);
  registry.add(module_names::update_entry, lua::fn<open_update_entry>);
}

}  // namespace updater
