#include "updater/modules.hpp"

#include "lua/boundary.hpp"
#include "updater/env/env_binding.hpp"
#include "updater/local_version/local_version_binding.hpp"
#include "updater/map_path/map_path_binding.hpp"
#include "updater/progress/progress_binding.hpp"
#include "updater/status/status_binding.hpp"
#include "updater/url_rewrite/url_rewrite_binding.hpp"

namespace updater {

void register_modules(host::ModuleRegistry& registry) {
  registry.add(module_names::local_version, lua::fn<open_local_version>);
  registry.add(module_names::map_path, lua::fn<open_map_path>);
  registry.add(module_names::env, lua::fn<open_env>);
  registry.add(module_names::status, lua::fn<open_status>);
  registry.add(module_names::replace_update_url, lua::fn<open_replace_update_url>);
  registry.add(module_names::progress, lua::fn<open_progress>);
}

}  // namespace updater
