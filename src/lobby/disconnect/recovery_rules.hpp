// What the disconnect flows decide without Lua: the texts they show, which
// failed logins are retried, and the startup state's one login at a time.
#pragma once

#include <cstdint>
#include <string>

namespace lobby::disconnect {

// The dialog text of a game login error of that code.
std::string login_error_text(std::int64_t code);

// The dialog text of the wait for the entrance at that try (from 1).
std::string reconnect_text(int tries);

// Whether a login result of that code is asked again: a failure other than 5.
bool login_retried(std::int64_t code);

// The startup state's logins on request: one at a time. A request while a
// login is pending is ignored, so the failures seen by several states ask
// for one login, not one each. A login that gets no answer stops being
// pending after `kAnswerMs`, so it never holds back every later login.
class LoginDesk {
 public:
  // As long as the lobby requests wait for their answers.
  static constexpr double kAnswerMs = 10000;

  // Whether a login is to be sent now (`now_ms` on the state's clock); true
  // makes it pending from then.
  bool ask(double now_ms) {
    if (pending_ && now_ms - asked_at_ < kAnswerMs) return false;
    pending_ = true;
    asked_at_ = now_ms;
    return true;
  }
  // The pending login was answered, or can no longer be (the entrance went).
  void settle() { pending_ = false; }
  bool pending() const { return pending_; }

 private:
  bool pending_ = false;
  double asked_at_ = 0;
};

}  // namespace lobby::disconnect
