// The host's store of named options. Each option holds a value of one of
// three kinds (text, number, boolean), with a current value and a default.
// What persists beyond the run is the store's own choice.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace host {

using OptionValue = std::variant<std::string, double, bool>;

class OptionStore {
 public:
  virtual ~OptionStore() = default;

  // Sets the current value for this run.
  virtual void set_text(std::string_view name, std::string_view value) = 0;
  virtual void set_number(std::string_view name, double value) = 0;
  virtual void set_boolean(std::string_view name, bool value) = 0;
  // Sets the current value and keeps it beyond the run.
  virtual void save_text(std::string_view name, std::string_view value) = 0;
  virtual void save_number(std::string_view name, double value) = 0;
  virtual void save_boolean(std::string_view name, bool value) = 0;
  // Sets the value the option has while no current value is set.
  virtual void set_default_text(std::string_view name, std::string_view value) = 0;
  virtual void set_default_number(std::string_view name, double value) = 0;
  virtual void set_default_boolean(std::string_view name, bool value) = 0;

  // The current value, else the default; none for an unknown option.
  virtual std::optional<OptionValue> get(std::string_view name) const = 0;
  // Asks the store to report every later change of the option to the state
  // (the callback "on_settings_changed" with the name and the new value).
  virtual void watch(std::string_view name) = 0;
};

}  // namespace host
