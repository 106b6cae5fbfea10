// A lobby client without a server: it counts what it was asked to do.
#pragma once

#include "host/lobby_client.hpp"

namespace host {

class RecordingLobby final : public LobbyClient {
 public:
  void disconnect() override { ++disconnects; }
  int disconnects = 0;
};

}  // namespace host
