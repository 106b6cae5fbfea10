// The host's lobby client: the connection to the lobby server.
#pragma once

namespace host {

class LobbyClient {
 public:
  virtual ~LobbyClient() = default;
  virtual void disconnect() = 0;
};

}  // namespace host
