// The host's request services besides the lobby client, each named and
// each with named request operations: the updater service ("updater":
// "http_address", the package service's address) and the login service
// ("login": "send_verification_code", "register_account"). They need the
// entrance connection.
//
// A request carries an id the state chose (a decimal text) and loose
// values. Its answer comes back later, on the frame loop, as a call of the
// global function `dispatch_request_event` of the requesting state with the
// id first and the answer's values after it. A server push reaches every
// enrolled state the same way with the id "!", the pushed event's name and
// its values.
#pragma once

#include <string_view>

#include "host/value.hpp"

namespace host {

class ScriptState;

class RequestServices {
 public:
  virtual ~RequestServices() = default;

  // A state enrols while it has the request module.
  virtual void attach(ScriptState& state) = 0;
  virtual void detach(ScriptState& state) = 0;

  // Whether the host has that request operation of that service.
  virtual bool offers(std::string_view service, std::string_view operation) const = 0;

  // Sends the request (an operation the host offers).
  virtual void request(ScriptState& from, std::string_view service, std::string_view operation,
                       std::string_view id, const Values& args) = 0;
};

}  // namespace host
