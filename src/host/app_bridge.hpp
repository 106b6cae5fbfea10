// The app around the script states: a broadcast of one text to every live
// script state (the sender's included), the end of the app, and the app's
// own version number.
#pragma once

#include <string_view>

namespace host {

class ScriptState;

class AppBridge {
 public:
  virtual ~AppBridge() = default;
  // The script host enrols each state while it lives.
  virtual void attach(ScriptState& state) = 0;
  virtual void detach(ScriptState& state) = 0;
  // Hands `text` to "on_broadcast" of `game_events` in every live state.
  virtual void broadcast(std::string_view text) = 0;
  // Ends the app.
  virtual void exit() = 0;
  // The version number of the installed app.
  virtual double version() const = 0;
};

}  // namespace host
