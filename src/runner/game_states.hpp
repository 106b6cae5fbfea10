// The game state a headless process makes when its lobby platform starts
// a game: what the host does once the map of a started game is loaded.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/module_registry.hpp"
#include "host/script_state.hpp"

namespace runner {

// A state of kind game named after the map, with the process's services
// and modules: the common entry, then the main script of the map as the
// updater installed it for the entrance address (host/headless/
// installed_map.hpp; without a record of it, the updater's default install
// folder "Res/maps"). Nothing, with `error` set, when the map is not
// installed or a script fails.
std::unique_ptr<host::ScriptState> make_game_state(const host::Services& services,
                                                   const host::ModuleRegistry& registry,
                                                   std::vector<std::filesystem::path> roots,
                                                   const std::string& platform, const std::string& map,
                                                   const std::string& address, std::string& error);

}  // namespace runner
