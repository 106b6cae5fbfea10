// The game facade's keyboard: host key names turned into the framework's,
// the count of every key that is down, the pseudo keys "Ctrl", "Alt" and
// "Shift" over both sides, and keys swallowed by the focused input box.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace framework::game {

// The framework's name of a host key; names without an entry pass unchanged.
std::string_view framework_key_name(std::string_view host_name);
// The host's name of a framework key: the inverse of `framework_key_name`
// (the empty framework name, the space bar's, has none and passes too).
std::string_view host_key_name(std::string_view framework_name);

// One key that went down or up and is to be reported (raised as an event
// and, in a game state, sent to the map server).
struct KeyStep {
  bool down = false;
  std::string key;

  friend bool operator==(const KeyStep&, const KeyStep&) = default;
};

class Keyboard {
 public:
  // A host key went down / up. Returns the steps to report, in order; a
  // repeat of a held key or the release of a key that is up gives none.
  std::vector<KeyStep> press(std::string_view host_name);
  std::vector<KeyStep> release(std::string_view host_name);

  // Whether the key (a framework or pseudo key name) is down.
  bool is_down(std::string_view key) const;

  // While an input box holds the focus, keys that go down are swallowed:
  // neither their press nor their release is reported.
  void set_focus(bool focused) { focused_ = focused; }

 private:
  void key_down(const std::string& key, std::vector<KeyStep>& steps);
  void key_up(const std::string& key, std::vector<KeyStep>& steps);

  std::map<std::string, int, std::less<>> counts_;
  std::set<std::string, std::less<>> swallowed_;
  bool focused_ = false;
};

}  // namespace framework::game
