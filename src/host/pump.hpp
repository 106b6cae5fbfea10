// The one way host services answer on the frame loop. A service never calls
// into a script state from where its work finishes (another thread, a
// socket, a stand-in's timer); it hands the answer to the pump of the
// process, and the frame driver runs the pump once a frame, on the frame
// loop, at one point of the frame (see frame_driver.hpp).
//
// Two ways in:
// - `post(answer)`: a one-shot answer (a reply, work finished elsewhere);
//   callable from any thread. Answers run in the order posted.
// - `add(step)`: a service that answers on its own schedule (a client's
//   poll of its finished requests, a stand-in's timers) adds a step, which
//   the pump calls every run with the frame's milliseconds, in the order
//   the steps were added. The step stays while the returned registration
//   lives; a service keeps it as a member, so it goes with the service.
//
// A run first runs the answers posted before it, then every step. What is
// posted or added while a run is under way waits for the next run, and a
// run asked for from inside a run does nothing. An exception out of an
// answer or a step ends the run there; the answers not yet run stay for
// the next. The pump must outlive its registrations; an answer that calls
// into a state must not be posted for a state that may end before the next
// run.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace host {

class Pump {
 public:
  using Answer = std::function<void()>;
  using Step = std::function<void(double ms)>;

  // Keeps a step in its pump; ending it removes the step (also from inside
  // a run: a step removed there is not called again).
  class Registration {
   public:
    Registration() = default;
    Registration(Registration&& other) noexcept { *this = std::move(other); }
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() { reset(); }
    void reset();
    explicit operator bool() const { return pump_ != nullptr; }

   private:
    friend class Pump;
    Registration(Pump* pump, std::uint64_t id) : pump_(pump), id_(id) {}
    Pump* pump_ = nullptr;
    std::uint64_t id_ = 0;
  };

  Pump() = default;
  Pump(const Pump&) = delete;
  Pump& operator=(const Pump&) = delete;

  void post(Answer answer);
  [[nodiscard]] Registration add(Step step);
  void run(double ms);

  // Answers posted and not yet run.
  std::size_t waiting() const;

 private:
  void remove(std::uint64_t id);

  struct Entry {
    std::uint64_t id;
    Step step;  // empty once removed
  };
  mutable std::mutex mutex_;  // guards answers_ only
  std::vector<Answer> answers_;
  std::vector<Entry> steps_;
  std::uint64_t next_id_ = 0;
  bool running_ = false;
};

}  // namespace host
