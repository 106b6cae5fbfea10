/*
 * Hands one registry to each subsystem's own register_modules in turn, framework first and scenes
 * last, so a new subsystem needs both its include and a call here, placed after the subsystems it
 * builds on.
 */
#include "client_modules.hpp"

#include "controls/modules.hpp"
#include "framework/modules.hpp"
#include "game/modules.hpp"
#include "gui/modules.hpp"
#include "imgui/modules.hpp"
#include "lobby/modules.hpp"
#include "startup/modules.hpp"
#include "updater/modules.hpp"
#include "scenes/modules.hpp"

namespace client {

void register_modules(host::ModuleRegistry& registry) {
  framework::register_modules(registry);
  gui::register_modules(registry);
  lobby::register_modules(registry);
  controls::register_modules(registry);
  updater::register_modules(registry);
  imgui::register_modules(registry);
  startup::register_modules(registry);
  game::register_modules(registry);
  scenes::register_modules(registry);
}

}  // namespace client
