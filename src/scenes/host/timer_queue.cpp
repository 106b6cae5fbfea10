#include "scenes/host/timer_queue.hpp"

namespace scenes {

std::int64_t TimerQueue::bounded(std::int64_t ms) {
  if (ms < 1) return 1;
  return ms > kMaxMs ? kMaxMs : ms;
}

TimerHandle TimerQueue::add(std::int64_t delay, std::int64_t period) {
  std::uint32_t slot;
  if (free_.empty()) {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  } else {
    slot = free_.back();
    free_.pop_back();
  }
  slots_[slot].live = true;
  slots_[slot].period = period == 0 ? 0 : bounded(period);
  ++live_;
  // Both terms are at most kMaxMs, so the sum stays far inside 64 bits.
  arm(slot, now_ + bounded(delay));
  return {slot, slots_[slot].generation};
}

bool TimerQueue::live(TimerHandle handle) const {
  return handle.slot < slots_.size() && slots_[handle.slot].live &&
         slots_[handle.slot].generation == handle.generation;
}

bool TimerQueue::remove(TimerHandle handle) {
  if (!live(handle)) return false;
  end(handle.slot);
  return true;
}

void TimerQueue::arm(std::uint32_t slot, std::int64_t due) {
  due_.push({due, order_++, slot, slots_[slot].generation});
}

void TimerQueue::end(std::uint32_t slot) {
  // A new generation makes the queued entries and the old handle stale.
  slots_[slot].live = false;
  ++slots_[slot].generation;
  free_.push_back(slot);
  --live_;
}

}  // namespace scenes
