// The host's usage statistics: events sent by key, without a value, with a
// text or with a record of named values.
#pragma once

#include <string_view>

#include "host/value.hpp"

namespace host {

class UsageStatistics {
 public:
  virtual ~UsageStatistics() = default;
  virtual void send(std::string_view key) = 0;
  virtual void send(std::string_view key, std::string_view text) = 0;
  virtual void send(std::string_view key, const Record& record) = 0;
};

}  // namespace host
