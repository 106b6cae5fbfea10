// One background thread for a host service's slow work (unpacking archives,
// applying patches), whose answers come back on the frame loop: a job runs
// on the thread and hands its answers (progress, the result) to `answer`;
// the worker's step on the process's pump runs them there, in order, at
// the pump's next run. The service owns its worker; jobs run one at a
// time, in the order given.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "host/pump.hpp"

namespace host {

class Worker {
 public:
  using Job = std::function<void()>;
  using Answer = std::function<void()>;

  // Made on the frame loop, as its step joins the pump there.
  explicit Worker(Pump& pump);
  // Asks the running job to stop (see `stopping`), drops the jobs not
  // started and waits for the thread; answers not yet run are dropped.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Queues a job for the thread, which starts with the first job.
  void run(Job job);
  // From a job: queues an answer for the frame loop.
  void answer(Answer answer);
  // True once the worker is being destroyed; long jobs check it between
  // steps and end early.
  bool stopping() const;

  // Answers queued and not yet run.
  std::size_t waiting() const;

 private:
  void loop();
  // The pump's step: runs the answers queued before it. What an answer
  // throws ends the pump's run; the answers still due run at the next.
  void answer_due();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::deque<Answer> answers_;
  bool stopping_ = false;
  std::thread thread_;
  Pump::Registration step_;
};

// The newest progress of one job, handed to the frame loop at most once per
// poll however often the job reports: `report` (on the thread) keeps the
// value and queues one answer unless one is already waiting; that answer
// gives the frame loop the newest value at the time it runs.
template <class Value>
class LatestProgress {
 public:
  using Sink = std::function<void(const Value&)>;

  LatestProgress(Worker& worker, Sink sink)
      : worker_(worker), shared_(std::make_shared<Shared>()) {
    shared_->sink = std::move(sink);
  }

  void report(Value value) {
    if (!shared_->sink) return;
    {
      std::lock_guard lock(shared_->mutex);
      shared_->value = std::move(value);
      if (shared_->waiting) return;
      shared_->waiting = true;
    }
    worker_.answer([shared = shared_] {
      Value now;
      {
        std::lock_guard lock(shared->mutex);
        now = shared->value;
        shared->waiting = false;
      }
      shared->sink(now);
    });
  }

 private:
  struct Shared {
    std::mutex mutex;
    Value value{};
    bool waiting = false;
    Sink sink;  // called on the frame loop only
  };
  Worker& worker_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace host
