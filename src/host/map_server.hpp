// The pipe the host keeps between a game state and the map server: the
// state hands it packed message bytes; what the map server sends back the
// host hands to the state's "on_ui_message" callback.
#pragma once

#include <string_view>

namespace host {

class MapServerPipe {
 public:
  virtual ~MapServerPipe() = default;
  // Carries one packed message to the map server.
  virtual void send(std::string_view bytes) = 0;
};

}  // namespace host
