// An option store held in memory. Saved values are kept apart as what
// would outlive the run; a store made from them starts with them as its
// current values. Changes of watched options queue notices that
// `deliver_option_changes` hands to a state.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/options.hpp"

namespace host {

class ScriptState;

class MemoryOptions final : public OptionStore {
 public:
  struct Notice {
    std::string name;
    OptionValue value;
  };

  MemoryOptions() = default;
  explicit MemoryOptions(std::map<std::string, OptionValue, std::less<>> saved);

  void set_text(std::string_view name, std::string_view value) override;
  void set_number(std::string_view name, double value) override;
  void set_boolean(std::string_view name, bool value) override;
  void save_text(std::string_view name, std::string_view value) override;
  void save_number(std::string_view name, double value) override;
  void save_boolean(std::string_view name, bool value) override;
  void set_default_text(std::string_view name, std::string_view value) override;
  void set_default_number(std::string_view name, double value) override;
  void set_default_boolean(std::string_view name, bool value) override;
  std::optional<OptionValue> get(std::string_view name) const override;
  void watch(std::string_view name) override;

  const std::map<std::string, OptionValue, std::less<>>& saved() const { return saved_; }
  std::optional<OptionValue> default_of(std::string_view name) const;
  // How many times each name was asked to be watched.
  const std::map<std::string, int, std::less<>>& watch_requests() const { return watched_; }
  // The notices not yet delivered, oldest first; taking them clears them.
  std::vector<Notice> take_notices();

 private:
  enum class Write { set, save, set_default };
  void write(Write kind, std::string_view name, OptionValue value);

  struct Option {
    std::optional<OptionValue> current;
    std::optional<OptionValue> fallback;
  };
  std::map<std::string, Option, std::less<>> options_;
  std::map<std::string, OptionValue, std::less<>> saved_;
  std::map<std::string, int, std::less<>> watched_;
  std::vector<Notice> notices_;
};

// Calls "on_settings_changed" (name, value) in `game_events` for every
// queued notice, oldest first.
void deliver_option_changes(ScriptState& state, MemoryOptions& options);

}  // namespace host
