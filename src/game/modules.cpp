/*
 * Fills the host's module registry with the native Lua modules of the game. Modules go in as
 * pairs: a short name tied to the module's `open_` function, and a path name tied to `same_module`
 * on that short name. The functions are only handed over here, so the work of a module starts in
 * its opener and not in this list.
 */
#include "game/modules.hpp"

#include "framework/module_names.hpp"
#include "framework/same_module.hpp"
#include "game/actor/actor_binding.hpp"
#include "game/array/array_binding.hpp"
#include "game/custom/custom_binding.hpp"
#include "game/buff/buff_binding.hpp"
#include "game/eff/eff_binding.hpp"
#include "game/force/force_binding.hpp"
#include "game/group/group_binding.hpp"
#include "game/hashtable/hashtable_binding.hpp"
#include "game/hero_pick/hero_pick_binding.hpp"
#include "game/item/item_binding.hpp"
#include "game/lni_loader/lni_loader_binding.hpp"
#include "game/pay/pay_binding.hpp"
#include "game/player/player_binding.hpp"
#include "game/server/server_binding.hpp"
#include "game/shell/shell_binding.hpp"
#include "game/skill/skill_binding.hpp"
#include "game/spell_assist_control/spell_assist_control_binding.hpp"
#include "game/table/table_binding.hpp"
#include "game/team/team_binding.hpp"
#include "game/unit/unit_binding.hpp"
#include "game/utility/utility_binding.hpp"
#include "lua/boundary.hpp"

namespace game {

// A new module needs its binding header above, two name constants in framework::module_names and
// two entries here. With only the first entry, a script that asks for the module by its path finds
// nothing registered by this function.
void register_modules(host::ModuleRegistry& registry) {
  namespace names = framework::module_names;
  using framework::same_module;
  // `lua::fn` takes the opener as a template argument, so the function it wraps is fixed at
  // compile time and needs no upvalue.
  registry.add(names::lni_loader, lua::fn<open_lni_loader>);
  // The template argument is the address of the name constant, so that constant must be an object
  // with static storage. It has to be the name of the entry just above: another module's name can
  // compile as well and would tie this path to the wrong module.
  registry.add(names::lni_loader_path, lua::fn<same_module<&names::lni_loader>>);
  registry.add(names::game_utility, lua::fn<open_utility>);
  registry.add(names::game_utility_path, lua::fn<same_module<&names::game_utility>>);
  registry.add(names::game_table, lua::fn<open_table>);
  registry.add(names::game_table_path, lua::fn<same_module<&names::game_table>>);
  registry.add(names::game_hashtable, lua::fn<open_hashtable>);
  registry.add(names::game_hashtable_path, lua::fn<same_module<&names::game_hashtable>>);
  registry.add(names::game_array, lua::fn<open_array>);
  registry.add(names::game_array_path, lua::fn<same_module<&names::game_array>>);
  registry.add(names::game_eff, lua::fn<open_eff>);
  registry.add(names::game_eff_path, lua::fn<same_module<&names::game_eff>>);
  registry.add(names::game_actor, lua::fn<open_actor>);
  registry.add(names::game_actor_path, lua::fn<same_module<&names::game_actor>>);
  registry.add(names::game_server, lua::fn<open_server>);
  registry.add(names::game_server_path, lua::fn<same_module<&names::game_server>>);
  registry.add(names::game_pay, lua::fn<open_pay>);
  registry.add(names::game_pay_path, lua::fn<same_module<&names::game_pay>>);
  // open_pay loads this module by its short name through load_module, so the entry must be in the
  // registry before `base.pay` is opened.
  registry.add(names::game_pay_proto, lua::fn<open_pay_proto>);
  registry.add(names::game_pay_proto_path, lua::fn<same_module<&names::game_pay_proto>>);
  registry.add(names::game_shell, lua::fn<open_shell>);
  registry.add(names::game_shell_path, lua::fn<same_module<&names::game_shell>>);
  registry.add(names::game_unit, lua::fn<open_unit>);
  registry.add(names::game_unit_path, lua::fn<same_module<&names::game_unit>>);
  registry.add(names::game_player, lua::fn<open_player>);
  registry.add(names::game_player_path, lua::fn<same_module<&names::game_player>>);
  registry.add(names::game_team, lua::fn<open_team>);
  registry.add(names::game_team_path, lua::fn<same_module<&names::game_team>>);
  registry.add(names::game_group, lua::fn<open_group>);
  registry.add(names::game_group_path, lua::fn<same_module<&names::game_group>>);
  registry.add(names::game_force, lua::fn<open_force>);
  registry.add(names::game_force_path, lua::fn<same_module<&names::game_force>>);
  registry.add(names::game_skill, lua::fn<open_skill>);
  registry.add(names::game_skill_path, lua::fn<same_module<&names::game_skill>>);
  registry.add(names::game_buff, lua::fn<open_buff>);
  registry.add(names::game_buff_path, lua::fn<same_module<&names::game_buff>>);
  registry.add(names::game_item, lua::fn<open_item>);
  registry.add(names::game_item_path, lua::fn<same_module<&names::game_item>>);
  // The constant and the opener use different words for the same module; both entries of the pair
  // follow the constant, game_select_hero.
  registry.add(names::game_select_hero, lua::fn<open_hero_pick>);
  registry.add(names::game_select_hero_path, lua::fn<same_module<&names::game_select_hero>>);
  registry.add(names::game_custom, lua::fn<open_custom>);
  registry.add(names::game_custom_path, lua::fn<same_module<&names::game_custom>>);
  registry.add(names::game_spell_assist_control, lua::fn<open_spell_assist_control>);
  registry.add(names::game_spell_assist_control_path,
               lua::fn<same_module<&names::game_spell_assist_control>>);
}

}  // namespace game
