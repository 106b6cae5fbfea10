// The host's request services in a headless process: the updater service
// and the login service, one for every state of the process. Answers are
// queued and handed out by a step on the pump, so none reaches a state
// during its request call; each waits at least until the next run. Tests
// script the answers and their timing, push server notices and read what
// crossed.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "host/clock.hpp"
#include "host/pump.hpp"
#include "host/request_services.hpp"

namespace host {

class HeadlessRequests final : public RequestServices {
 public:
  // How the answer of the next request travels: after `delay_ms` of the
  // clock, `copies` times (0 drops it).
  struct Fate {
    double delay_ms = 0;
    int copies = 1;
  };

  // One request a state sent, with the text forms of its values.
  struct Call {
    std::string service;
    std::string operation;
    std::string id;
    std::vector<std::string> args;
  };

  explicit HeadlessRequests(Pump& pump);

  // ---- RequestServices ---------------------------------------------------
  void attach(ScriptState& state) override;
  void detach(ScriptState& state) override;
  bool offers(std::string_view service, std::string_view operation) const override;
  void request(ScriptState& from, std::string_view service, std::string_view operation,
               std::string_view id, const Values& args) override;

  // ---- scripting ---------------------------------------------------------
  // The values after the id of every later answer of that operation. By
  // default the updater gives (0, "127.0.0.1", 80) and the login service's
  // operations answer 0.
  void answer(std::string_view service, std::string_view operation, Values values);
  // The fate of the next request's answer; fates queue up.
  void next_reply(Fate fate) { fates_.push_back(fate); }
  // A server notice to every enrolled state: ("!", event, values...).
  void push(std::string_view event, Values values);

  // ---- what crossed ------------------------------------------------------
  const std::vector<Call>& calls() const { return calls_; }
  // Whether an answer is still queued.
  bool idle() const { return queue_.empty(); }

 private:
  using StateNumber = long long;
  struct Pending {
    StateNumber to = 0;  // 0: every state
    Values values;       // the id first
    double due = 0;
  };

  void deliver();
  double now() const { return clock_ ? clock_->monotonic_ms() : 0; }

  std::vector<std::pair<StateNumber, ScriptState*>> states_;
  StateNumber next_state_ = 0;
  const Clock* clock_ = nullptr;
  std::map<std::string, Values, std::less<>> answers_;  // "service.operation"
  std::deque<Fate> fates_;
  std::deque<Pending> queue_;
  std::vector<Call> calls_;
  Pump::Registration step_;  // last: it goes first
};

}  // namespace host
