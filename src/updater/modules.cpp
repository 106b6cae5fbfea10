#include "updater/modules.hpp"

#include "lua/boundary.hpp"
#include "updater/check_log/check_log_binding.hpp"
#include "updater/log_upload/log_upload_binding.hpp"
#include "updater/publish/publish_binding.hpp"
#include "updater/replay/replay_binding.hpp"
#include "updater/update_broadcast/update_broadcast_binding.hpp"

namespace updater {

void register_modules(host::ModuleRegistry& registry) {
  registry.add(module_names::upload_log, lua::fn<open_upload_log>);
  registry.add(module_names::check_log, lua::fn<open_check_log>);
  registry.add(module_names::replay, lua::fn<open_replay>);
  registry.add(module_names::update, lua::fn<open_update_broadcast>);
  registry.add(module_names::upload, lua::fn<open_publish>);
}

}  // namespace updater
