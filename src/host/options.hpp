// The host's store of named options.
#pragma once

#include <string_view>

namespace host {

class OptionStore {
 public:
  virtual ~OptionStore() = default;
  virtual void set_number(std::string_view name, double value) = 0;
};

}  // namespace host
