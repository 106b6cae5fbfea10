/*
 * Turns host key names into framework names and host key events into the steps to report. press
 * and release keep counts_, where a physical key is present while it is held and a pseudo key such
 * as Ctrl counts the physical keys behind it. Whether a step is reported is decided afterwards by
 * key_down and key_up, which share swallowed_.
 */
#include "framework/game/keyboard.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace framework::game {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// Sorted by host name for the binary search below.
constexpr auto kKeyMap = [] {
  // The size must match the entries: more would not compile, fewer would leave empty pairs that
  // sort to the front.
  std::array<Entry, 40> map{{
      {" ", ""},
      {"LeftControl", "LeftCtrl"},
      {"RightControl", "RightCtrl"},
      {"zero", "0"},
      {"one", "1"},
      {"two", "2"},
      {"three", "3"},
      {"four", "4"},
      {"five", "5"},
      {"six", "6"},
      {"seven", "7"},
      {"eight", "8"},
      {"nine", "9"},
      {"Semicolon", ";"},
      {"Equals", "="},
      {"Comma", ","},
      {"Underscore", "_"},
      {"Period", "."},
      {"Slash", "/"},
      {"Tilde", "`"},
      {"LeftBracket", "["},
      {"RightBracket", "]"},
      {"Backslash", "\\"},
      {"Quote", "'"},
      {"Escape", "Escape"},
      {"NumPadZero", "Num 0"},
      {"NumPadone", "Num 1"},
      {"NumPadtwo", "Num 2"},
      {"NumPadthree", "Num 3"},
      {"NumPadfour", "Num 4"},
      {"NumPadfive", "Num 5"},
      {"NumPadsix", "Num 6"},
      {"NumPadseven", "Num 7"},
      {"NumPadeight", "Num 8"},
      {"NumPadnine", "Num 9"},
      {"Add", "Num +"},
      {"Subtract", "Num -"},
      {"Multiply", "Num *"},
      {"Divide", "Num /"},
      {"Decimal", "Num ."},
  }};
  std::sort(map.begin(), map.end());
  return map;
}();

// The pseudo key a physical key counts toward, or the empty text.
std::string_view pseudo_key(std::string_view key) {
  // Expects framework names, so the mapping must come first: LeftControl would not match.
  if (key == "LeftCtrl" || key == "RightCtrl") return "Ctrl";
  if (key == "LeftAlt" || key == "RightAlt") return "Alt";
  if (key == "LeftShift" || key == "RightShift") return "Shift";
  return {};
}

}  // namespace

std::string_view framework_key_name(std::string_view host_name) {
  // The search gives the first entry not less than the name, so equality is tested before using
  // it; an unmapped name comes back as a view of the caller's own text.
  const auto it = std::lower_bound(kKeyMap.begin(), kKeyMap.end(), host_name,
                                   [](const Entry& e, std::string_view k) { return e.first < k; });
  return it != kKeyMap.end() && it->first == host_name ? it->second : host_name;
}

std::string_view host_key_name(std::string_view framework_name) {
  if (framework_name.empty()) return framework_name;
  for (const auto& [host, framework] : kKeyMap) {
    if (framework == framework_name) return host;
  }
  return framework_name;
}

std::vector<KeyStep> Keyboard::press(std::string_view host_name) {
  std::vector<KeyStep> steps;
  const std::string key(framework_key_name(host_name));
  // A repeated press of a held key is dropped here, so it does not raise the pseudo key's count
  // twice.
  if (counts_.contains(key)) return steps;
  counts_[key] = 1;
  key_down(key, steps);
  if (const auto pseudo = pseudo_key(key); !pseudo.empty()) {
    const std::string name(pseudo);
    // LeftCtrl then RightCtrl takes Ctrl from 0 to 1 to 2, and only the first yields a step for
    // Ctrl.
    if (++counts_[name] == 1) key_down(name, steps);
  }
  return steps;
}

std::vector<KeyStep> Keyboard::release(std::string_view host_name) {
  std::vector<KeyStep> steps;
  const std::string key(framework_key_name(host_name));
  const auto it = counts_.find(key);
  if (it == counts_.end()) return steps;
  counts_.erase(it);
  key_up(key, steps);
  if (const auto pseudo = pseudo_key(key); !pseudo.empty()) {
    const auto p = counts_.find(pseudo);
    if (p != counts_.end() && --p->second <= 0) {
      // Copied because erase destroys the name the iterator refers to.
      const std::string name = p->first;
      counts_.erase(p);
      key_up(name, steps);
    }
  }
  return steps;
}

bool Keyboard::is_down(std::string_view key) const {
  const auto it = counts_.find(key);
  // Counts are kept during focus too, so a key whose press was swallowed is still down here.
  return it != counts_.end() && it->second > 0;
}

void Keyboard::key_down(const std::string& key, std::vector<KeyStep>& steps) {
  if (focused_) {
    swallowed_.insert(key);
    return;
  }
  steps.push_back({true, key});
}

void Keyboard::key_up(const std::string& key, std::vector<KeyStep>& steps) {
  // The focus flag is not consulted: a press swallowed during focus has its release swallowed even
  // after focus is gone, and a key pressed before focus still reports its release.
  if (const auto it = swallowed_.find(key); it != swallowed_.end()) {
    swallowed_.erase(it);
    return;
  }
  steps.push_back({false, key});
}

}  // namespace framework::game
