#include "framework/modules.hpp"

#include "framework/argv/argv_binding.hpp"
#include "framework/bind/bind_binding.hpp"
#include "framework/cheat/cheat_binding.hpp"
#include "framework/common_entry/common_entry.hpp"
#include "framework/error_info/error_info_binding.hpp"
#include "framework/log/log_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/profiler/profiler_binding.hpp"
#include "framework/startup/startup.hpp"
#include "framework/ui/ui_binding.hpp"
#include "lua/boundary.hpp"

namespace framework {

void register_modules(host::ModuleRegistry& registry) {
  namespace names = module_names;
  registry.add(names::base, lua::fn<open_base>);
  registry.add(names::log, lua::fn<open_log>);
  registry.add(names::error_info, lua::fn<open_error_info>);
  registry.add(names::cheat, lua::fn<open_cheat>);
  registry.add(names::argv, lua::fn<open_argv>);
  registry.add(names::profiler, lua::fn<open_profiler>);
  registry.add(names::common_init, lua::fn<open_common_init>);
  registry.add(names::common_main, lua::fn<open_common_main>);
  registry.add(names::ui, lua::fn<open_ui_entry>);
  registry.add(names::ui_bind, lua::fn<open_bind>);
  registry.add(names::ui_tree, lua::fn<open_ui>);
}

}  // namespace framework
