// The host's launch arguments: read by name, and added at run time.
#pragma once

#include <string>
#include <string_view>

namespace host {

class LaunchArgs {
 public:
  virtual ~LaunchArgs() = default;
  // The argument's value; the empty text when it was not given.
  virtual std::string value(std::string_view name) const = 0;
  // Whether the argument was given, with or without a value.
  virtual bool has(std::string_view name) const = 0;
  virtual void add(std::string_view name, std::string_view value) = 0;
};

}  // namespace host
