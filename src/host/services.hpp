// The host services one script state reaches. The objects are owned by
// whoever runs the states (the runner, a test) and outlive them.
#pragma once

#include "host/app_bridge.hpp"
#include "host/clock.hpp"
#include "host/files.hpp"
#include "host/game_session.hpp"
#include "host/launch_args.hpp"
#include "host/logger.hpp"
#include "host/map_server.hpp"

namespace host {

struct Services {
  Logger& logger;
  Clock& clock;
  LaunchArgs& args;
  Files& files;
  GameSession& session;
  MapServerPipe& map_server;
  AppBridge& app;  // shared by every state of the process
};

}  // namespace host
