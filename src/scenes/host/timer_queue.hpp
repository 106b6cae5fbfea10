// The host's own timers, apart from the framework's timer wheel: one-shot
// and repeating timers on the milliseconds the frame loop hands the host,
// each named by a handle (a slot and its generation), so a handle of a
// timer that has ended or was removed names nothing.
#pragma once

#include <cstdint>
#include <queue>
#include <vector>

namespace scenes {

struct TimerHandle {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
  bool operator==(const TimerHandle&) const = default;
};

class TimerQueue {
 public:
  // Delays and periods beyond this are cut to it (about 285 million years).
  static constexpr std::int64_t kMaxMs = std::int64_t{1} << 53;

  // A timer due `delay` ms from now (at least 1); with a period (at least
  // 1) it is due again every period after that, until removed.
  TimerHandle add(std::int64_t delay, std::int64_t period = 0);
  // Ends the timer; false (and nothing) when the handle names none.
  bool remove(TimerHandle handle);
  bool live(TimerHandle handle) const;
  std::size_t size() const { return live_; }
  std::int64_t now() const { return now_; }

  // Moves the clock on by `ms` and calls `fire(handle, last)` for every
  // timer due by then, by due time and then in the order armed. A one-shot
  // timer has ended when it fires (`last` true); a repeating one is armed
  // for its next time first, so it fires as often as its period fits.
  // `fire` may add and remove timers (the clock reads the firing timer's
  // due time meanwhile); one removed before its turn does not fire.
  template <class Fire>
  void advance(std::int64_t ms, Fire&& fire) {
    const std::int64_t target = ms <= 0 ? now_ : (now_ + ms > kMaxMs ? kMaxMs : now_ + ms);
    while (!due_.empty() && due_.top().due <= target) {
      const Due next = due_.top();
      due_.pop();
      const TimerHandle handle{next.slot, next.generation};
      if (!live(handle)) continue;
      // A timer added by the callback counts from this one's time.
      if (next.due > now_) now_ = next.due;
      Slot& slot = slots_[next.slot];
      const bool last = slot.period == 0;
      if (last) {
        end(next.slot);
      } else {
        arm(next.slot, next.due + slot.period);
      }
      fire(handle, last);
    }
    now_ = target;
  }

 private:
  struct Slot {
    std::uint32_t generation = 1;
    bool live = false;
    std::int64_t period = 0;
  };
  struct Due {
    std::int64_t due;
    std::uint64_t order;
    std::uint32_t slot;
    std::uint32_t generation;
    bool operator>(const Due& other) const {
      return due != other.due ? due > other.due : order > other.order;
    }
  };
  void arm(std::uint32_t slot, std::int64_t due);
  void end(std::uint32_t slot);
  static std::int64_t bounded(std::int64_t ms);

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::priority_queue<Due, std::vector<Due>, std::greater<>> due_;
  std::int64_t now_ = 0;
  std::uint64_t order_ = 0;
  std::size_t live_ = 0;
};

}  // namespace scenes
