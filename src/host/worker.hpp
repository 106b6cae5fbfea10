// A few background threads for a host service's slow work (unpacking
// archives, applying patches), whose answers come back on the frame loop:
// a job runs on a thread and hands its answers (progress, the result) to
// `answer`; the worker's step on the process's pump runs them there, in
// the order they were handed over, at the pump's next run. The service
// owns its worker.
//
// A job queued with the paths it works on runs beside the other jobs,
// except those whose paths overlap its own (the same path, or one inside
// the other): of those, the one queued first ends before the next starts.
// A job queued without paths is ordered against every other job, before
// and after it. With one thread, every job runs alone in the order queued.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/pump.hpp"

namespace host {

// Whether two paths name the same place or one lies inside the other, taken
// lexically ("a/./b" and "a/b" are one; "a/b" lies inside "a" but not
// inside "a/bc"). Links are not followed.
bool paths_overlap(const std::filesystem::path& a, const std::filesystem::path& b);

class Worker {
 public:
  using Job = std::function<void()>;
  using Answer = std::function<void()>;
  using Paths = std::vector<std::filesystem::path>;

  // The threads a worker takes when not told: as many as the machine runs
  // at once, at most 4.
  static std::size_t default_threads();

  // Made on the frame loop, as its step joins the pump there. Up to
  // `threads` (at least 1) are started, one with each job queued.
  explicit Worker(Pump& pump, std::size_t threads = 1);
  // Asks the running jobs to stop (see `stopping`), drops the jobs not
  // started and waits for the threads; answers not yet run are dropped.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Queues a job ordered against every other job.
  void run(Job job);
  // Queues a job ordered against the jobs whose paths overlap `paths`
  // (relative paths count as overlapping everything).
  void run(Job job, Paths paths);
  // From a job: queues an answer for the frame loop.
  void answer(Answer answer);
  // True once the worker is being destroyed; long jobs check it between
  // steps and end early.
  bool stopping() const;

  std::size_t threads() const { return most_threads_; }
  // Answers queued and not yet run.
  std::size_t waiting() const;

 private:
  struct Queued {
    Job job;
    std::optional<Paths> paths;  // none: ordered against every job
  };
  struct Running {
    std::uint64_t id = 0;
    std::optional<Paths> paths;
  };

  void loop();
  // Called with the lock held.
  void start_thread();
  // The first queued job that may start now, if any: none of the jobs
  // running or queued before it overlaps it. Called with the lock held.
  std::optional<std::size_t> next_ready() const;
  // The pump's step: runs the answers queued before it. What an answer
  // throws ends the pump's run; the answers still due run at the next.
  void answer_due();

  const std::size_t most_threads_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Queued> jobs_;
  std::vector<Running> running_;
  std::uint64_t next_id_ = 0;
  std::deque<Answer> answers_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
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
