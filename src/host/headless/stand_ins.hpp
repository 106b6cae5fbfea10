// The headless stand-ins for the host services beyond logging, time,
// launch arguments and files, as one bundle for the runner, the tests and
// the benchmarks. The bundle is the process's: every state made with its
// services shares it, and each gets a control tree of its own.
#pragma once

#include <memory>

#include "host/headless/control_tree.hpp"
#include "host/headless/dev_tools.hpp"
#include "host/headless/device.hpp"
#include "host/headless/editor_host.hpp"
#include "host/headless/flat_world.hpp"
#include "host/headless/headless_app.hpp"
#include "host/headless/headless_logs.hpp"
#include "host/headless/immediate_ui.hpp"
#include "host/headless/lobby_platform.hpp"
#include "host/headless/memory_game_tables.hpp"
#include "host/headless/map_server_stand_in.hpp"
#include "host/headless/memory_environment.hpp"
#include "host/headless/memory_options.hpp"
#include "host/headless/memory_screen.hpp"
#include "host/headless/memory_shortcuts.hpp"
#include "host/headless/named_rects.hpp"
#include "host/headless/recording_game.hpp"
#include "host/headless/recording_statistics.hpp"
#include "host/headless/recording_system.hpp"
#include "host/headless/recording_aim.hpp"
#include "host/headless/recording_client_units.hpp"
#include "host/headless/recording_world.hpp"
#include "host/headless/request_services.hpp"
#include "host/headless/score_service.hpp"
#include "host/headless/scripted_hosts.hpp"
#include "host/http/curl_http_client.hpp"
#include "host/script_state.hpp"
#include "host/services.hpp"

namespace host {

struct StandIns {
  // The services of a state of `kind`: only editor states reach the editor
  // host.
  Services services(Logger& logger, Clock& clock, LaunchArgs& args, Files& files,
                    StateKind kind = StateKind::game) {
    logs.use(files.root(), clock);
    Services made{logger,    clock,    args,    files,        game,    page,
            mini_game, renderer, options, localization, session, map_server,
            app,       pump,     http,    [this] { return make_controls(); },
            screen,    shortcuts, environment, statistics,
            {switches, frame_stats, test_reports, debugger},
            &requests, &lobby,
            kind == StateKind::editor ? &editor : nullptr};
    made.logs = &logs;
    made.clipboard = &clipboard;
    made.browser = &browser;
    made.programs = &programs;
    made.make_immediate_ui = [this](ControlHost& controls) { return make_immediate_ui(controls); };
    made.game_tables = &game_tables;
    made.objects = &world;
    made.scores = &scores;
    made.client_units = &client_units;
    made.named_rects = &named_rects;
    made.aiming = &aim;
    return made;
  }

  // A state's control tree: the screen's size, its animations stepping on
  // the pump.
  std::unique_ptr<ControlHost> make_controls() {
    auto tree = std::make_unique<HeadlessControls>(&pump);
    tree->set_screen(screen.size.width, screen.size.height);
    return tree;
  }

  // A state's immediate-mode UI, over its headless tree (none over any
  // other control host); its frames start on the pump's runs.
  std::unique_ptr<ImmediateUi> make_immediate_ui(ControlHost& controls) {
    auto* tree = dynamic_cast<HeadlessControls*>(&controls);
    if (!tree) return nullptr;
    return std::make_unique<HeadlessImmediateUi>(*tree, &pump);
  }

  Pump pump;  // before everything whose answers it runs
  // The HTTP client, polled once a frame by the pump.
  CurlHttpClient http;
  Pump::Registration http_poll = pump.add([this](double) { http.poll(); });

  FlatWorld game;
  ScriptedWebPage page;
  ScriptedMiniGame mini_game;
  MemoryRenderer renderer;
  MemoryOptions options;
  MemoryLocalization localization;
  MemoryScreen screen;
  MemoryShortcuts shortcuts;
  RecordingSwitches switches;
  FixedFrameStats frame_stats;
  RecordingTestReports test_reports;
  StandInDebugger debugger;
  HeadlessLobby lobby{pump};  // the process's one lobby platform, shared like the app
  HeadlessRequests requests{pump};  // the updater and login services
  MemoryEnvironment environment;
  RecordingStatistics statistics;
  RecordingGame session;
  MapServerStandIn map_server;
  // The process's one app: whoever runs several states shares it (and so
  // these stand-ins) between them; it must outlive them.
  HeadlessApp app{&screen};
  HeadlessEditorHost editor;  // reached only by editor states
  HeadlessLogs logs{pump};     // the client logs' host side
  MemoryClipboard clipboard;
  RecordingBrowser browser;
  RecordingPrograms programs;
  MemoryGameTables game_tables;  // the game-table read
  RecordingWorld world;          // the game's actors and attaching
  HeadlessScores scores{pump};   // the read-only score query
  RecordingClientUnits client_units;  // the units shown on this client alone
  HeadlessNamedRects named_rects;     // controls' rectangles by name, from each state's tree
  RecordingAim aim;                   // the skill aiming and its indicator
};

// The headless control tree of a state made with the stand-ins' services.
HeadlessControls& controls_of(const ScriptState& state);

}  // namespace host
