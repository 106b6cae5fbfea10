// The low-frame-rate report's counter: milliseconds of the game so far
// since the last report, from 30000 at the start of each game.
#pragma once

namespace startup::test_hooks {

class LowFrameRate {
 public:
  static constexpr double kTickMs = 100;
  static constexpr double kStart = 30000;
  static constexpr double kDue = 60000;
  static constexpr double kLowFrames = 20;

  // One tick of the loop: whether the host should send its report now.
  bool tick(bool in_game, double frame_rate) {
    if (!in_game) {
      counter_ = kStart;
      return false;
    }
    counter_ += kTickMs;
    if (!(frame_rate < kLowFrames) || !(counter_ > kDue)) return false;
    counter_ = 0;
    return true;
  }

  double counter() const { return counter_; }

 private:
  double counter_ = kStart;
};

}  // namespace startup::test_hooks
