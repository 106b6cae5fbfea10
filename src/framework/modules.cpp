#include "framework/modules.hpp"

#include "framework/argv/argv_binding.hpp"
#include "framework/cheat/cheat_binding.hpp"
#include "framework/deque/deque_binding.hpp"
#include "framework/event_deque/event_deque_binding.hpp"
#include "framework/class/class_binding.hpp"
#include "framework/co/co_binding.hpp"
#include "framework/common_entry/common_entry.hpp"
#include "framework/error_info/error_info_binding.hpp"
#include "framework/exception/exception_binding.hpp"
#include "framework/log/log_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/profiler/profiler_binding.hpp"
#include "framework/promise/promise_binding.hpp"
#include "framework/startup/startup.hpp"
#include "framework/support/publish.hpp"
#include "framework/try/try_binding.hpp"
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
  registry.add(names::base_class, lua::fn<open_class>);
  registry.add(names::common_class, lua::fn<open_class>);
  registry.add(names::co, lua::fn<open_co>);
  registry.add(names::exception, lua::fn<open_exception>);
  registry.add(names::exception_short, lua::fn<open_alias<names::exception>>);
  registry.add(names::try_, lua::fn<open_try>);
  registry.add(names::try_short, lua::fn<open_alias<names::try_>>);
  registry.add(names::deque, lua::fn<open_deque>);
  registry.add(names::deque_short, lua::fn<open_alias<names::deque>>);
  registry.add(names::event_deque, lua::fn<open_event_deque>);
  registry.add(names::event_deque_short, lua::fn<open_alias<names::event_deque>>);
  registry.add(names::promise, lua::fn<open_promise>);
  registry.add(names::promise_short, lua::fn<open_alias<names::promise>>);
  registry.add(names::class_short, lua::fn<open_alias<names::base_class>>);
}

}  // namespace framework
