// The client's main road as the runner takes it on its defaults: the
// startup state is driven like a user would, clicking the guest button
// once the login choice shows and the touch area once the start is armed
// (through the input injector, where the control lies on the screen),
// until the lobby map's game state runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "host/headless/control_tree.hpp"
#include "host/headless/input_injector.hpp"
#include "host/script_state.hpp"

namespace runner::road {

// A folder of its own for the loopback package service: the lobby map
// shipped with the client, packed as the package "lobby" of version 1.
// Removed with everything in it when it goes.
class ServedLobby {
 public:
  explicit ServedLobby(const std::filesystem::path& shipped);
  ~ServedLobby();
  ServedLobby(const ServedLobby&) = delete;
  ServedLobby& operator=(const ServedLobby&) = delete;

  bool ok() const { return ok_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  bool ok_ = false;
};

// A point on the screen where a click reaches the control: the topmost
// control there is it or lies inside it; nothing when none of the points
// tried (its centre, then a grid over it) does.
std::optional<std::pair<int, int>> click_point(host::HeadlessControls& controls, const std::string& id);

// The start page's guest button and its touch area ("" while none shows).
std::string guest_button(host::HeadlessControls& controls);
std::string touch_area(host::HeadlessControls& controls);

class Driver {
 public:
  // Between frames: the click that is due, if any; gives what it clicked
  // ("guest", "touch") or "".
  std::string step(host::ScriptState& startup, host::HeadlessControls& controls, host::InputInjector& input);

 private:
  static constexpr int kPause = 120;  // steps between two clicks
  int since_click_ = kPause;
};

}  // namespace runner::road
