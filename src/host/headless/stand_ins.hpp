// The headless stand-ins for the host services beyond logging, time,
// launch arguments and files, as one bundle for the runner, the tests and
// the benchmarks.
#pragma once

#include "host/headless/control_tree.hpp"
#include "host/headless/device.hpp"
#include "host/headless/editor_host.hpp"
#include "host/headless/flat_world.hpp"
#include "host/headless/headless_app.hpp"
#include "host/headless/map_server_stand_in.hpp"
#include "host/headless/memory_options.hpp"
#include "host/headless/memory_screen.hpp"
#include "host/headless/memory_shortcuts.hpp"
#include "host/headless/recording_game.hpp"
#include "host/headless/recording_lobby.hpp"
#include "host/headless/scripted_hosts.hpp"
#include "host/services.hpp"

namespace host {

struct StandIns {
  Services services(Logger& logger, Clock& clock, LaunchArgs& args, Files& files) {
    return {logger,    clock,    args,    files,        game,    page,
            mini_game, renderer, options, localization, session, map_server,
            app,       controls, screen,  shortcuts,    &lobby};
  }

  FlatWorld game;
  ScriptedWebPage page;
  ScriptedMiniGame mini_game;
  MemoryRenderer renderer;
  MemoryOptions options;
  MemoryLocalization localization;
  MemoryScreen screen;
  MemoryShortcuts shortcuts;
  RecordingLobby lobby;
  RecordingGame session;
  MapServerStandIn map_server;
  // The process's one app: whoever runs several states shares it (and so
  // these stand-ins) between them; it must outlive them.
  HeadlessApp app;
  HeadlessEditorHost editor;  // reached only by editor states
  HeadlessControls controls;
};

}  // namespace host
