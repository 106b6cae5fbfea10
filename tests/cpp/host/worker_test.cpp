// The background worker's threads: jobs on paths apart run side by side,
// jobs on overlapping paths one after another in the order queued, every
// job once; going away stops the running jobs and drops the rest.
#include "host/worker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "meeting.hpp"
#include "pump_until.hpp"

namespace {

using host::Worker;
using testing_support::Meeting;
using testing_support::pump_until;

// Paths are compared part by part once "." and ".." are resolved: "/r/ab" merely begins with the
// letters of "/r/a" and is apart from it, while "/r/a/x/../b" becomes "/r/a/b" and holds
// "/r/a/b/c". Each pair is asked both ways round, as the answer must not depend on the order.
TEST(Worker, PathsOverlapWhenOneIsTheOtherOrLiesInsideIt) {
  const struct {
    const char* a;
    const char* b;
    bool overlap;
  } cases[] = {
      {"/r/a", "/r/a", true},         {"/r/a", "/r/a/x/y", true},  {"/r/a/x", "/r/a", true},
      {"/r/a/", "/r/a", true},        {"/r/./a", "/r/a/b", true},  {"/r/a/x/../b", "/r/a/b/c", true},
      {"/r/a", "/r/ab", false},       {"/r/a/x", "/r/a/y", false}, {"/r/a/x/..", "/r/b", false},
      {"/r/a.zip", "/r/a", false},    {"/", "/anything", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::paths_overlap(c.a, c.b), c.overlap) << c.a << " / " << c.b;
    EXPECT_EQ(host::paths_overlap(c.b, c.a), c.overlap) << c.b << " / " << c.a;
  }
}

TEST(Worker, EveryJobRunsOnceAndOverlappingJobsNeverMeetAndKeepTheirOrder) {
  // Paths of several kinds, nested and apart, some jobs naming two; every
  // 25th job names none and so is ordered against all.
  const std::vector<Worker::Paths> kinds = {
      {"/r/a"}, {"/r/a/x"}, {"/r/b"}, {"/r/c", "/r/a/y"}, {"/r/d"}, {"relative/e"}};
  constexpr int kJobs = 300;
  // A fixed seed gives the same mix of jobs on every run.
  std::mt19937 random(11);
  std::vector<std::optional<Worker::Paths>> paths;
  for (int i = 0; i < kJobs; ++i) {
    if (i % 25 == 24) {
      paths.emplace_back(std::nullopt);
    } else {
      paths.emplace_back(kinds[random() % kinds.size()]);
    }
  }
  // A relative path is ordered against everything, as a job without paths.
  const auto overlap = [&](int i, int j) {
    const auto& a = paths[static_cast<std::size_t>(i)];
    const auto& b = paths[static_cast<std::size_t>(j)];
    // A job that names no paths conflicts with every other job.
    if (!a || !b) return true;
    for (const auto& x : *a) {
      for (const auto& y : *b) {
        if (!x.is_absolute() || !y.is_absolute() || host::paths_overlap(x, y)) return true;
      }
    }
    return false;
  };

  // The pump and all the records below are declared outside the worker's block, so they outlive
  // the threads that write to them.
  host::Pump pump;
  std::mutex mutex;
  std::vector<int> running, started;
  std::vector<int> runs(kJobs, 0);
  int met_overlapping = 0;
  int answered = 0;
  {
    Worker worker(pump, 4);
    for (int i = 0; i < kJobs; ++i) {
      auto job = [&, i] {
        {
          std::lock_guard lock(mutex);
          // A job stands in `running` between its two locked sections, so whatever is found here
          // is truly under way at the same time. Each overlap adds 1.
          for (int other : running) met_overlapping += overlap(i, other);
          running.push_back(i);
          started.push_back(i);
          ++runs[static_cast<std::size_t>(i)];
        }
        // Giving up the thread here widens the time in which a wrongly started job could be
        // caught.
        std::this_thread::yield();
        {
          std::lock_guard lock(mutex);
          // The job must leave the list before it returns, since the next overlapping job may
          // start as soon as it has.
          std::erase(running, i);
        }
        // `answered` needs no lock, because answers are run by the pump on the test's thread.
        worker.answer([&answered] { ++answered; });
      };
      if (paths[static_cast<std::size_t>(i)]) {
        worker.run(job, *paths[static_cast<std::size_t>(i)]);
      } else {
        worker.run(job);
      }
    }
    // All answers are awaited inside the block, because a worker that goes away drops the jobs
    // still queued.
    ASSERT_TRUE(pump_until(pump, [&] { return answered == kJobs; }));
  }
  EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), kJobs) << "every job ran once";
  EXPECT_EQ(met_overlapping, 0) << "jobs on overlapping paths ran at the same time";
  std::vector<int> position(kJobs);
  // Turns the list of starts round, from job by place to place by job: starts 2, 0, 1 give job 2
  // place 0, job 0 place 1 and job 1 place 2.
  for (std::size_t at = 0; at < started.size(); ++at) position[static_cast<std::size_t>(started[at])] = int(at);
  int out_of_order = 0;
  for (int i = 0; i < kJobs; ++i) {
    for (int j = i + 1; j < kJobs; ++j) {
      // Only overlapping pairs are held to the queue's order; jobs on paths apart may start either
      // way round.
      if (overlap(i, j) && position[static_cast<std::size_t>(i)] > position[static_cast<std::size_t>(j)]) {
        ++out_of_order;
      }
    }
  }
  EXPECT_EQ(out_of_order, 0) << "jobs on overlapping paths started out of the order queued";
}

TEST(Worker, GoingAwayStopsTheRunningJobsAndDropsTheQueuedOnes) {
  host::Pump pump;
  std::atomic<int> saw_stop{0}, late{0};
  int answered = 0;
  {
    Worker worker(pump, 2);
    // The test gets through the meeting only when both long jobs have arrived, so both threads are
    // taken before the worker goes.
    Meeting both(3);  // the two long jobs and the test
    for (const char* path : {"/r/one", "/r/two"}) {
      worker.run(
          [&] {
            both.arrive();
            while (!worker.stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++saw_stop;
            worker.answer([&answered] { ++answered; });
          },
          {path});
    }
    // "/r/one" also waits for the running job on that path; the other two paths are free and lack
    // only a thread.
    for (const char* path : {"/r/three", "/r/one", "/r/four"}) worker.run([&] { ++late; }, {path});
    worker.run([&] { ++late; });
    ASSERT_TRUE(both.arrive()) << "the two long jobs did not run at once";
  }
  // Both counts are final here, since leaving the block waits for the running jobs to end.
  EXPECT_EQ(saw_stop.load(), 2);
  EXPECT_EQ(late.load(), 0) << "a job queued behind the running ones started while the worker went";
  // The long jobs did hand in answers, but after the stop; running the pump shows that these are
  // dropped.
  pump.run(16);
  EXPECT_EQ(answered, 0);
}

}  // namespace
