// The frame clock and the table of waiting timers, without Lua.
//
// The clock counts whole milliseconds of frame time. Timers wait in a map
// from due millisecond to the list of timers due then, in arming order: one
// level, no wrap-around, entries only for milliseconds that have timers.
// Pausing or restarting a timer blanks its slot instead of shifting the
// list. A list that has run leaves the map and is kept for reuse (the most
// recently freed first), so a steady load of timers allocates nothing.
//
// Whoever owns the timers (the binding) keeps them alive while they sit in
// a list; `Hooks` lets it wake a timer and learn when one leaves for good.
// A hook may throw (a script error unwinding): the table stays consistent,
// and the next `advance` resumes behind the timer that threw.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace framework {

struct Timer {
  std::int64_t timeout = 1;          // the period, whole milliseconds, at least 1
  bool counted = false;              // one-shot and counted timers
  double count = 0;                  // runs left when counted
  std::int64_t due = 0;              // the due millisecond of the last arming
  bool running = false;              // armed: in a list, not yet run
  bool removed = false;              // removed, spent, or its callback raised
  bool paused = false;
  std::int64_t pause_remaining = 0;  // while paused
  bool in_list = false;              // a slot of some list holds it
};

// Milliseconds beyond which the clock and periods do not go (about 140,000
// years), so that every sum stays exact in a double and in 64 bits.
inline constexpr std::int64_t kMaxTimerMs = std::int64_t{1} << 52;

class TimerTable {
 public:
  using List = std::vector<Timer*>;

  // The last millisecond whose timers have run (or are running).
  std::int64_t step() const { return step_; }
  double target() const { return target_; }
  // While a millisecond's list runs, the 1-based position of the timer
  // being run; 0 at all other times (a pass that threw leaves it set).
  std::size_t resume_position() const { return resume_; }
  bool in_pass() const { return in_pass_; }

  // Appends the timer to the list of the millisecond `ms` from now (at
  // least 1) unless it is paused or already armed.
  void arm(Timer& timer, std::int64_t ms) {
    if (timer.paused || timer.running || timer.in_list) return;
    if (ms < 1) ms = 1;
    if (ms > kMaxTimerMs) ms = kMaxTimerMs;
    const std::int64_t due = step_ + ms;
    list_for(due).push_back(&timer);
    timer.due = due;
    timer.running = true;
    timer.in_list = true;
  }

  // The milliseconds left, as a pause takes them: the full period when the
  // timer is due in the current step, otherwise its due less the step.
  std::int64_t remaining(const Timer& timer) const {
    return timer.due == step_ ? timer.timeout : timer.due - step_;
  }

  void remove(Timer& timer) { timer.removed = true; }

  void pause(Timer& timer) {
    if (timer.removed || timer.paused) return;
    timer.pause_remaining = remaining(timer);
    timer.paused = true;
    timer.running = false;
    blank(timer);
  }

  void resume(Timer& timer) {
    if (!timer.paused || timer.removed) return;
    timer.paused = false;
    const std::int64_t ms = timer.pause_remaining;
    timer.pause_remaining = 0;
    arm(timer, ms);
  }

  void restart(Timer& timer) {
    if (timer.removed || timer.paused || !timer.running) return;
    blank(timer);
    timer.running = false;
    arm(timer, timer.timeout);
  }

  // Adds `ms` to the target and runs, in order, every due millisecond up to
  // the first whole millisecond not below it. Milliseconds without timers
  // are stepped over at no cost. Returns false, doing nothing, when called
  // from inside a pass (a timer's callback).
  //
  // Hooks: wake(Timer&) calls the timer's callback; settle(Timer&) follows
  // every wake that returned, after the timer was armed again or not;
  // drop(Timer&) is told of a removed timer whose slot was cleared unrun.
  template <class Hooks>
  bool advance(double ms, Hooks& hooks) {
    if (in_pass_) return false;
    PassScope scope(*this);
    if (resume_ != 0) --step_;
    if (std::isfinite(ms) && target_ + ms <= static_cast<double>(kMaxTimerMs)) target_ += ms;
    const std::int64_t end = static_cast<std::int64_t>(std::ceil(target_));
    while (step_ < end) {
      auto next = due_.begin();
      if (next == due_.end() || next->first > end) {
        step_ = end;
        break;
      }
      step_ = next->first > step_ ? next->first : step_ + 1;
      run(next, hooks);
    }
    return true;
  }

  // Every list in the map, in ascending millisecond: f(ms, const List&).
  template <class F>
  void each_list(F&& f) const {
    for (const auto& [ms, list] : due_) f(ms, list);
  }

  std::size_t free_lists() const { return free_.size(); }

 private:
  using Map = std::map<std::int64_t, List>;

  struct PassScope {
    explicit PassScope(TimerTable& t) : table(t) { table.in_pass_ = true; }
    ~PassScope() { table.in_pass_ = false; }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;
    TimerTable& table;
  };

  // A wake that does not return (its callback raised) leaves the timer
  // removed: it is not armed again, and pause and resume do nothing on it.
  struct WakeScope {
    explicit WakeScope(Timer& t) : timer(t) {}
    ~WakeScope() {
      if (!returned) timer.removed = true;
    }
    WakeScope(const WakeScope&) = delete;
    WakeScope& operator=(const WakeScope&) = delete;
    Timer& timer;
    bool returned = false;
  };

  List& list_for(std::int64_t due) {
    auto it = due_.lower_bound(due);
    if (it != due_.end() && it->first == due) return it->second;
    if (free_.empty()) return due_.emplace_hint(it, due, List{})->second;
    auto node = std::move(free_.back());
    free_.pop_back();
    node.key() = due;
    return due_.insert(it, std::move(node))->second;
  }

  // Blanks the last slot holding the timer in the list of its due
  // millisecond.
  void blank(Timer& timer) {
    if (!timer.in_list) return;
    auto it = due_.find(timer.due);
    if (it == due_.end()) return;
    List& list = it->second;
    for (std::size_t i = list.size(); i-- > 0;) {
      if (list[i] == &timer) {
        list[i] = nullptr;
        timer.in_list = false;
        return;
      }
    }
  }

  // Runs one millisecond's list from behind the resume position. Nothing
  // can be appended to it meanwhile (every arming lands at least one
  // millisecond after the step), so its length is taken once.
  template <class Hooks>
  void run(Map::iterator it, Hooks& hooks) {
    List& list = it->second;
    const std::size_t length = list.size();
    for (std::size_t i = resume_; i < length; ++i) {
      resume_ = i + 1;
      Timer* timer = list[i];
      if (!timer) continue;
      list[i] = nullptr;
      timer->in_list = false;
      wake(*timer, hooks);
    }
    resume_ = 0;
    auto node = due_.extract(it);
    node.mapped().clear();
    free_.push_back(std::move(node));
  }

  template <class Hooks>
  void wake(Timer& timer, Hooks& hooks) {
    timer.running = false;
    if (timer.removed) {
      hooks.drop(timer);
      return;
    }
    {
      WakeScope scope(timer);
      hooks.wake(timer);
      scope.returned = true;
    }
    if (!timer.removed) {
      if (!timer.counted) {
        arm(timer, timer.timeout);
      } else if (timer.count > 1) {
        timer.count -= 1;
        arm(timer, timer.timeout);
      } else {
        timer.removed = true;
      }
    }
    hooks.settle(timer);
  }

  Map due_;
  std::vector<Map::node_type> free_;
  std::int64_t step_ = 0;
  double target_ = 0;
  std::size_t resume_ = 0;
  bool in_pass_ = false;
};

}  // namespace framework
