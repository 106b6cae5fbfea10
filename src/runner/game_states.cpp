/*
 * Builds the script state of a started game in a fixed order: find the installed main script, put
 * its folder ahead of the other roots, run the common entry, then run the main script. When one of
 * these steps reports failure, `error` is filled and null returned, which also destroys a state
 * that was already made.
 */
#include "runner/game_states.hpp"

#include <cctype>
#include <system_error>

#include "framework/module_names.hpp"
#include "host/headless/installed_map.hpp"

namespace runner {

namespace fs = std::filesystem;

namespace {

// The updater's install folder for a client package without a record.
constexpr const char* kDefaultInstallFolder = "Res/maps";

std::optional<fs::path> main_script(const fs::path& root, const std::string& address, const std::string& map) {
  std::optional<fs::path> folder = host::installed_map_folder(root, address, map);
  // Without a recorded folder both names must pass the check, because they become parts of a path:
  // address `a` and map `MyMap` lead to Update/a/Res/maps/mymap under the root.
  if (!folder && host::valid_map_name(address) && host::valid_map_name(map)) {
    std::string lower = map;
    // tolower is undefined for a negative char, hence the cast to unsigned char first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    folder = root / "Update" / address / kDefaultInstallFolder / lower;
  }
  // With an error code, a path that cannot be examined counts as not installed instead of
  // throwing.
  std::error_code ec;
  if (!folder || !fs::is_regular_file(*folder / "main.lua", ec)) return std::nullopt;
  return *folder / "main.lua";
}

}  // namespace

std::unique_ptr<host::ScriptState> make_game_state(const host::Services& services,
                                                   const host::ModuleRegistry& registry,
                                                   std::vector<fs::path> roots, const std::string& platform,
                                                   const std::string& map, const std::string& address,
                                                   std::string& error) {
  const auto script = main_script(services.files.root(), address, map);
  if (!script) {
    error = "no installed main script for the map [" + map + "] of [" + address + "]";
    return nullptr;
  }
  // Has to happen before the state is made, since `roots` is moved into it.
  roots.insert(roots.begin(), script->parent_path());
  host::StateInfo info{.kind = host::StateKind::game, .map_name = map, .main_map_name = map, .platform = platform};
  auto state = std::make_unique<host::ScriptState>(services, std::move(info), registry, std::move(roots));
  if (auto outcome = state->require(framework::module_names::common_init); !outcome.ok) {
    error = "the game state of [" + map + "] did not start: " + outcome.error;
    return nullptr;
  }
  if (auto outcome = state->run_file(*script); !outcome.ok) {
    error = "the main script of [" + map + "] failed: " + outcome.error;
    return nullptr;
  }
  return state;
}

}  // namespace runner
