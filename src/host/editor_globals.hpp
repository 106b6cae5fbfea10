// What the desktop editor host gives the scripts of an editor state besides
// its services: the global `ImportVornContext` (the editor context, whose
// `GetMainWindow` gives the main window with `on_begin_drag` and
// `on_end_drag`), the global `GetMainFrame`, and the editor's own modules,
// loadable by name. Other states have none of them.
#pragma once

#include <array>

#include "lua/api.hpp"

namespace host {

// The editor's modules (empty tables here).
inline constexpr std::array<const char*, 4> kEditorModules = {
    "@veruzevuri.global", "@veruzevuri.utils", "@veruzevuri.config", "@veruzevuri.console"};

// Installs the globals and the modules; only for a state with an editor host.
void install_editor_globals(lua_State* L);

}  // namespace host
