/*
 * Fills the host's module registry with pairs of a name and an opener, in a single pass through
 * register_modules. An opener is a Lua function that returns the module as its one result, as
 * open_output and open_path do. Where a module has two names, one of them carries the opener and
 * the other gets same_module, pointed at the first name's constant. A new module therefore needs
 * its constant in module_names, the include of its binding and a line here.
 */
#include "framework/modules.hpp"

#include "framework/algorithm/algorithm_binding.hpp"
#include "framework/argv/argv_binding.hpp"
#include "framework/auto_test/auto_test_binding.hpp"
#include "framework/cheat/cheat_binding.hpp"
#include "framework/class/class_binding.hpp"
#include "framework/co/co_binding.hpp"
#include "framework/common_entry/common_entry.hpp"
#include "framework/console/console_binding.hpp"
#include "framework/debugger/debugger_binding.hpp"
#include "framework/deque/deque_binding.hpp"
#include "framework/device_profile/device_profile_binding.hpp"
#include "framework/device_settings/device_settings_binding.hpp"
#include "framework/error_info/error_info_binding.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/game/game_binding.hpp"
#include "framework/event_deque/event_deque_binding.hpp"
#include "framework/exception/exception_binding.hpp"
#include "framework/localization/localization_binding.hpp"
#include "framework/isolation/isolation_binding.hpp"
#include "framework/json/json_binding.hpp"
#include "framework/lni_writer/lni_writer_binding.hpp"
#include "framework/log/log_binding.hpp"
#include "framework/math/math_binding.hpp"
#include "framework/output/output_binding.hpp"
#include "framework/module_names.hpp"
#include "framework/same_module.hpp"
#include "framework/path/path_binding.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/point/point_binding.hpp"
#include "framework/portal/portal_binding.hpp"
#include "framework/position/position_binding.hpp"
#include "framework/profiler/profiler_binding.hpp"
#include "framework/reload/hot_reload_binding.hpp"
#include "framework/reload/restart_binding.hpp"
#include "framework/promise/promise_binding.hpp"
#include "framework/screen/screen_binding.hpp"
#include "framework/settings/settings_binding.hpp"
#include "framework/shortcut/shortcut_binding.hpp"
#include "framework/startup/startup.hpp"
#include "framework/timer/timer_binding.hpp"
#include "framework/tracer/tracer_binding.hpp"
#include "framework/trigger/trigger_binding.hpp"
#include "framework/try/try_binding.hpp"
#include "framework/util/util_binding.hpp"
#include "framework/web/web_binding.hpp"
#include "framework/wx/wx_binding.hpp"
#include "framework/table_writer/table_writer_binding.hpp"
#include "lua/boundary.hpp"

namespace framework {

// The registry belongs to the caller and is only added to. The function holds no state of its own.
void register_modules(host::ModuleRegistry& registry) {
  namespace names = module_names;
  // Hot reload goes in through add_preload, apart from the modules below, and under its full name
  // only.
  registry.add_preload(names::hot_reload, lua::fn<open_hot_reload>);
  // The common library's modules are also found by names relative to its
  // folder ("base.gui.component").
  registry.add_library("Res/script/common/");
  // The opener is a template argument of lua::fn, so each line yields its own plain function and
  // the registry needs no extra data to tell the modules apart.
  registry.add(names::base, lua::fn<open_base>);
  // The template takes the address of the constant because a string literal cannot be a template
  // argument. An inline constexpr variable has one address in the whole program, which makes it a
  // valid one. Passing the wrong constant still compiles and quietly leads to another module, so
  // check both names on such a line.
  registry.add(names::common_base, lua::fn<same_module<&names::base>>);
  registry.add(names::log, lua::fn<open_log>);
  registry.add(names::math, lua::fn<open_math>);
  // Pattern for a pair: open_math appears once, on the short name, and the full path refers to it.
  // Giving open_math to both names would leave it to the opener to return the same table twice.
  registry.add(names::math_path, lua::fn<same_module<&names::math>>);
  registry.add(names::trigger, lua::fn<open_trigger>);
  registry.add(names::event, lua::fn<open_event>);
  registry.add(names::timer, lua::fn<open_timer>);
  registry.add(names::point, lua::fn<open_point>);
  registry.add(names::point_path, lua::fn<same_module<&names::point>>);
  registry.add(names::position, lua::fn<open_position>);
  registry.add(names::position_path, lua::fn<same_module<&names::position>>);
  registry.add(names::algorithm, lua::fn<open_algorithm>);
  registry.add(names::algorithm_path, lua::fn<same_module<&names::algorithm>>);
  registry.add(names::wx, lua::fn<open_wx>);
  registry.add(names::wx_path, lua::fn<same_module<&names::wx>>);
  registry.add(names::error_info, lua::fn<open_error_info>);
  registry.add(names::cheat, lua::fn<open_cheat>);
  // The module "base.game" itself; the constants starting with game_ are not registered in this
  // function.
  registry.add(names::game, lua::fn<open_game>);
  registry.add(names::screen, lua::fn<open_screen>);
  registry.add(names::settings, lua::fn<open_settings>);
  registry.add(names::shortcut, lua::fn<open_shortcut>);
  // From here to the localization the full path carries the opener and no second name is added;
  // the library prefix given above covers the relative spelling.
  registry.add(names::argv, lua::fn<open_argv>);
  registry.add(names::profiler, lua::fn<open_profiler>);
  registry.add(names::path, lua::fn<open_path>);
  registry.add(names::util, lua::fn<open_util>);
  registry.add(names::platform, lua::fn<open_platform>);
  registry.add(names::web, lua::fn<open_web>);
  registry.add(names::portal, lua::fn<open_portal>);
  registry.add(names::device_profile, lua::fn<open_device_profile>);
  registry.add(names::device_settings, lua::fn<open_device_settings>);
  registry.add(names::localization, lua::fn<open_localization>);
  registry.add(names::json, lua::fn<open_json>);
  registry.add(names::json_pair, lua::fn<same_module<&names::json>>);
  // Separate openers, so these two are independent of the pair registered for base.json.
  registry.add(names::json_load, lua::fn<open_json_load>);
  registry.add(names::json_save, lua::fn<open_json_save>);
  registry.add(names::lni_writer, lua::fn<open_lni_writer>);
  registry.add(names::table_writer, lua::fn<open_table_writer>);
  registry.add(names::cjson, lua::fn<open_cjson>);
  registry.add(names::common_init, lua::fn<open_common_init>);
  registry.add(names::common_main, lua::fn<open_common_main>);
  registry.add(names::isolation, lua::fn<open_isolation>);
  // Registered as "reload". The similar sounding hot reload is the add_preload entry at the top
  // and has a different opener.
  registry.add(names::restart, lua::fn<open_restart>);
  registry.add(names::restart_path, lua::fn<same_module<&names::restart>>);
  // One opener on two names, without same_module. Whether both give the same class table is
  // therefore up to open_class and not to the registry.
  registry.add(names::base_class, lua::fn<open_class>);
  registry.add(names::common_class, lua::fn<open_class>);
  registry.add(names::co, lua::fn<open_co>);
  registry.add(names::exception, lua::fn<open_exception>);
  // Here the full name carries the opener and the short one refers to it, the reverse of math.
  // Swapping the two arguments would make the name refer to itself.
  registry.add(names::exception_short, lua::fn<same_module<&names::exception>>);
  registry.add(names::try_, lua::fn<open_try>);
  registry.add(names::try_short, lua::fn<same_module<&names::try_>>);
  registry.add(names::deque, lua::fn<open_deque>);
  registry.add(names::deque_short, lua::fn<same_module<&names::deque>>);
  registry.add(names::event_deque, lua::fn<open_event_deque>);
  registry.add(names::event_deque_short, lua::fn<same_module<&names::event_deque>>);
  registry.add(names::promise, lua::fn<open_promise>);
  registry.add(names::promise_short, lua::fn<same_module<&names::promise>>);
  // Refers to base_class, so "base.class" follows the registration under the base folder and not
  // the one for common_class.
  registry.add(names::class_short, lua::fn<same_module<&names::base_class>>);
  registry.add(names::console, lua::fn<open_console>);
  registry.add(names::debugger, lua::fn<open_debugger>);
  registry.add(names::output, lua::fn<open_output>);
  registry.add(names::tracer, lua::fn<open_tracer>);
  registry.add(names::auto_test, lua::fn<open_auto_test>);
}

}  // namespace framework
