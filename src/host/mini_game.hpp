// The mini-game host (WeChat and QQ builds). Arguments, results and event
// values cross as JSON texts; an API call answers synchronously.
#pragma once

#include <string>
#include <string_view>

namespace host {

class MiniGame {
 public:
  virtual ~MiniGame() = default;
  virtual std::string call_api(std::string_view name, std::string_view args_json) = 0;
  virtual void send_event(std::string_view name, std::string_view json) = 0;
};

}  // namespace host
