/*
 * Ties the startup module names to the native functions that open them, in the host's module
 * registry. An opener leaves the module's value on the Lua stack and returns 1, as open_notice
 * does with a function and open_entrance_init with true. Each one goes through lua::fn, the
 * wrapper used elsewhere for native functions handed to Lua. A new module needs both its name in
 * module_names.hpp and a line here.
 */
#include "startup/modules.hpp"

#include "framework/same_module.hpp"
#include "lua/boundary.hpp"
#include "startup/entry/entry_binding.hpp"
#include "startup/extractor/extractor_binding.hpp"
#include "startup/launcher/launcher_binding.hpp"
#include "startup/later/later_modules.hpp"
#include "startup/mini_game/mini_game_binding.hpp"
#include "startup/module_names.hpp"
#include "startup/notice/notice_binding.hpp"
#include "startup/orientation/orientation_binding.hpp"
#include "startup/register/register_binding.hpp"
#include "startup/settings/builders.hpp"
#include "startup/settings/config/config_binding.hpp"
#include "startup/settings/merge/merge_binding.hpp"
#include "startup/settings/model/settings_binding.hpp"
#include "startup/settings/settings_ui/settings_ui_binding.hpp"
#include "startup/start_page/start_page_binding.hpp"

namespace startup {

void register_modules(host::ModuleRegistry& registry) {
  namespace names = module_names;
  registry.add_library(names::library_root);
  registry.add(names::entry, lua::fn<open_entry>);
  registry.add(names::entrance_init, lua::fn<open_entrance_init>);
  // The template argument is the address of the name, not its text; this works because
  // entrance_init is an inline constexpr variable and so has one fixed address in the whole
  // program.
  registry.add(names::entrance, lua::fn<framework::same_module<&names::entrance_init>>);
  registry.add(names::launcher, lua::fn<open_launcher>);
  registry.add(names::start_page, lua::fn<open_start_page>);
  registry.add(names::notice, lua::fn<open_notice>);
  registry.add(names::register_dialog, lua::fn<open_register>);
  registry.add(names::mini_game, lua::fn<open_mini_game>);
  registry.add(names::extractor, lua::fn<open_extractor>);
  registry.add(names::settings, lua::fn<settings::open_settings>);
  registry.add(names::settings_config, lua::fn<open_settings_config>);
  registry.add(names::settings_merge, lua::fn<settings::open_settings_merge>);
  registry.add(names::settings_dialog, lua::fn<settings::open_settings_dialog>);
  registry.add(names::settings_detail, lua::fn<settings::open_settings_detail>);
  registry.add(names::settings_navigation, lua::fn<settings::open_settings_navigation>);
  registry.add(names::settings_ui, lua::fn<settings::open_settings_ui>);
}

}  // namespace startup
