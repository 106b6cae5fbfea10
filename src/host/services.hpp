// The host services one script state reaches. The objects are owned by
// whoever runs the states (the runner, a test) and outlive them, except
// the hosts each state has of its own (its control host), which the state
// makes through the factory given here and owns.
#pragma once

#include <functional>
#include <memory>

#include "host/aiming.hpp"
#include "host/app_bridge.hpp"
#include "host/client_units.hpp"
#include "host/clock.hpp"
#include "host/controls.hpp"
#include "host/dev_tools.hpp"
#include "host/editor_host.hpp"
#include "host/environment.hpp"
#include "host/file_jobs.hpp"
#include "host/files.hpp"
#include "host/game_objects.hpp"
#include "host/game_session.hpp"
#include "host/game_state.hpp"
#include "host/game_tables.hpp"
#include "host/http_client.hpp"
#include "host/immediate_ui.hpp"
#include "host/launch_args.hpp"
#include "host/localization.hpp"
#include "host/log_host.hpp"
#include "host/lobby_client.hpp"
#include "host/logger.hpp"
#include "host/map_server.hpp"
#include "host/mini_game.hpp"
#include "host/named_rects.hpp"
#include "host/options.hpp"
#include "host/patch_tool.hpp"
#include "host/pump.hpp"
#include "host/renderer.hpp"
#include "host/request_services.hpp"
#include "host/score_service.hpp"
#include "host/screen.hpp"
#include "host/shortcuts.hpp"
#include "host/statistics.hpp"
#include "host/system_shell.hpp"
#include "host/web_page.hpp"

namespace host {

struct Services {
  Logger& logger;
  Clock& clock;
  LaunchArgs& args;
  Files& files;
  GameState& game;
  WebPage& page;
  MiniGame& mini_game;
  Renderer& renderer;
  OptionStore& options;
  Localization& localization;
  GameSession& session;
  MapServerPipe& map_server;
  AppBridge& app;  // shared by every state of the process
  Pump& pump;      // the process's one pump of host answers (pump.hpp)
  // The process's HTTP client; whoever makes it adds its poll to the pump,
  // so its callbacks run on the frame loop.
  HttpClient& http;
  // Makes the control host of each state as it is made: several states
  // keep their control trees and events apart.
  std::function<std::unique_ptr<ControlHost>()> make_controls;
  Screen& screen;
  Shortcuts& shortcuts;
  ScriptEnvironment& environment;
  UsageStatistics& statistics;
  DevTools dev;  // the developer console's and test hooks' host tools
  RequestServices* requests = nullptr;  // absent where the host has no request services
  LobbyClient* lobby = nullptr;  // absent where the host has no lobby connection
  EditorHost* editor = nullptr;  // only in editor states
  // The file service's background jobs (archives, flushes) and the patch
  // tool; absent where the host runs without them.
  FileJobs* file_jobs = nullptr;
  PatchTool* patch_tool = nullptr;
  // The client logs' host side and the clipboard; absent where the host has
  // none. The host's version number is the app's (AppBridge::version).
  LogHost* logs = nullptr;
  Clipboard* clipboard = nullptr;
  // The system browser and the starter of the app folder's programs;
  // absent where the host has none.
  Browser* browser = nullptr;
  Programs* programs = nullptr;
  // Makes a state's immediate-mode UI over its control host, on first
  // use; absent (or answering null) where the host has none.
  std::function<std::unique_ptr<ImmediateUi>(ControlHost&)> make_immediate_ui{};
  // The game-table read; absent in a state without the host's game state.
  GameTables* game_tables = nullptr;
  // The game's presentation objects (actors, attaching); absent outside
  // the host's game.
  GameObjects* objects = nullptr;
  // The score service; absent where the host has none.
  ScoreService* scores = nullptr;
  // The units the host shows on this client alone; absent outside the
  // host's game.
  ClientUnits* client_units = nullptr;
  // The rectangles of controls by name; absent where the host has none.
  NamedRects* named_rects = nullptr;
  // The skill aiming: the controlled unit, the joysticks, the focused unit
  // and the aiming indicator's sections; absent outside the host's game.
  Aiming* aiming = nullptr;
};

}  // namespace host
