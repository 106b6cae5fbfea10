/*
 * Funnels every setter into `write`, which keeps a current value and a fallback for each name. The
 * effective value is the current one if there is one, else the fallback, and only a change of it
 * on a watched name queues a notice. Setters never call the state themselves;
 * `deliver_option_changes` does that later.
 */
#include "host/headless/memory_options.hpp"

#include <utility>

#include "host/script_state.hpp"

namespace host {

MemoryOptions::MemoryOptions(std::map<std::string, OptionValue, std::less<>> saved)
    : saved_(std::move(saved)) {
  // Fills the options directly rather than through `write`, so starting values queue no notices.
  for (const auto& [name, value] : saved_) options_[name].current = value;
}

void MemoryOptions::write(Write kind, std::string_view name, OptionValue value) {
  auto& option = options_[std::string(name)];
  // Copied before the update so the two effective values can be compared. With current 5, a new
  // default of 7 changes nothing and queues no notice; with no current value, a default going from
  // 3 to 7 queues one with 7.
  const auto before = option.current ? option.current : option.fallback;
  if (kind == Write::set_default) {
    option.fallback = value;
  } else {
    option.current = value;
    // Only a save reaches `saved_`: after saving 1 and then setting 2, `get` gives 2 while `saved`
    // still holds 1.
    if (kind == Write::save) saved_.insert_or_assign(std::string(name), value);
  }
  const auto after = option.current ? option.current : option.fallback;
  // `after` always holds a value here, because either branch above has just stored one.
  if (after != before && watched_.contains(name)) notices_.push_back({std::string(name), *after});
}

void MemoryOptions::set_text(std::string_view name, std::string_view value) {
  write(Write::set, name, std::string(value));
}
void MemoryOptions::set_number(std::string_view name, double value) {
  write(Write::set, name, value);
}
void MemoryOptions::set_boolean(std::string_view name, bool value) {
  write(Write::set, name, value);
}
void MemoryOptions::save_text(std::string_view name, std::string_view value) {
  write(Write::save, name, std::string(value));
}
void MemoryOptions::save_number(std::string_view name, double value) {
  write(Write::save, name, value);
}
void MemoryOptions::save_boolean(std::string_view name, bool value) {
  write(Write::save, name, value);
}
void MemoryOptions::set_default_text(std::string_view name, std::string_view value) {
  write(Write::set_default, name, std::string(value));
}
void MemoryOptions::set_default_number(std::string_view name, double value) {
  write(Write::set_default, name, value);
}
void MemoryOptions::set_default_boolean(std::string_view name, bool value) {
  write(Write::set_default, name, value);
}

std::optional<OptionValue> MemoryOptions::get(std::string_view name) const {
  const auto found = options_.find(name);
  if (found == options_.end()) return std::nullopt;
  return found->second.current ? found->second.current : found->second.fallback;
}

std::optional<OptionValue> MemoryOptions::default_of(std::string_view name) const {
  const auto found = options_.find(name);
  return found == options_.end() ? std::nullopt : found->second.fallback;
}

void MemoryOptions::watch(std::string_view name) { ++watched_[std::string(name)]; }

std::vector<MemoryOptions::Notice> MemoryOptions::take_notices() {
  return std::exchange(notices_, {});
}

void deliver_option_changes(ScriptState& state, MemoryOptions& options) {
  // The notices are taken out before the first callback, so a change made inside a callback is
  // queued for the next delivery.
  for (const auto& notice : options.take_notices()) {
    std::visit(
        [&](const auto& value) {
          state.callback("game_events", "on_settings_changed", notice.name, value);
        },
        notice.value);
  }
}

}  // namespace host
