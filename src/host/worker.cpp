#include "host/worker.hpp"

#include <algorithm>
#include <utility>

namespace host {

namespace {

// Queued jobs looked at for one that may start: a longer queue waits for
// its front to move, so a script that queues thousands of jobs does not
// make every start walk them all.
constexpr std::size_t kLookAhead = 64;

bool any_overlap(const std::optional<Worker::Paths>& a, const std::optional<Worker::Paths>& b) {
  if (!a || !b) return true;
  for (const auto& x : *a) {
    for (const auto& y : *b) {
      if (paths_overlap(x, y)) return true;
    }
  }
  return false;
}

}  // namespace

bool paths_overlap(const std::filesystem::path& a, const std::filesystem::path& b) {
  const std::filesystem::path x = a.lexically_normal();
  const std::filesystem::path y = b.lexically_normal();
  auto i = x.begin();
  auto j = y.begin();
  for (;;) {
    while (i != x.end() && i->empty()) ++i;  // the empty last part of "a/"
    while (j != y.end() && j->empty()) ++j;
    if (i == x.end() || j == y.end()) return true;
    if (*i != *j) return false;
    ++i;
    ++j;
  }
}

std::size_t Worker::default_threads() {
  const unsigned machine = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(machine, 1, 4);
}

Worker::Worker(Pump& pump, std::size_t threads)
    : most_threads_(std::max<std::size_t>(threads, 1)), step_(pump.add([this](double) { answer_due(); })) {}

Worker::~Worker() {
  step_.reset();
  std::deque<Queued> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(jobs_);
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void Worker::run(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(job), std::nullopt});
    start_thread();
  }
  wake_.notify_one();
}

void Worker::run(Job job, Paths paths) {
  std::optional<Paths> claimed;
  const bool rooted = std::all_of(paths.begin(), paths.end(), [](const auto& p) { return p.is_absolute(); });
  if (rooted) {
    for (auto& path : paths) path = path.lexically_normal();
    claimed = std::move(paths);
  }
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(job), std::move(claimed)});
    start_thread();
  }
  wake_.notify_one();
}

void Worker::start_thread() {
  // One more with each job until all are there: a thread woken for a job
  // may not have taken it yet when the next arrives.
  if (threads_.size() < most_threads_) threads_.emplace_back([this] { loop(); });
}

void Worker::answer(Answer answer) {
  std::lock_guard lock(mutex_);
  if (!stopping_) answers_.push_back(std::move(answer));
}

bool Worker::stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

std::optional<std::size_t> Worker::next_ready() const {
  const std::size_t looked = std::min(jobs_.size(), kLookAhead);
  for (std::size_t i = 0; i < looked; ++i) {
    const auto& paths = jobs_[i].paths;
    const bool blocked =
        std::any_of(running_.begin(), running_.end(), [&](const Running& r) { return any_overlap(paths, r.paths); }) ||
        std::any_of(jobs_.begin(), jobs_.begin() + static_cast<std::ptrdiff_t>(i),
                    [&](const Queued& q) { return any_overlap(paths, q.paths); });
    if (!blocked) return i;
    if (!paths) break;  // nothing behind a job ordered against all may pass it
  }
  return std::nullopt;
}

void Worker::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    std::optional<std::size_t> at;
    wake_.wait(lock, [&] { return stopping_ || (at = next_ready()).has_value(); });
    if (stopping_) return;
    Queued queued = std::move(jobs_[*at]);
    jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(*at));
    const std::uint64_t id = ++next_id_;
    running_.push_back({id, std::move(queued.paths)});
    const bool more = next_ready().has_value();
    lock.unlock();
    if (more) wake_.notify_one();
    queued.job();
    queued.job = nullptr;  // what it holds goes outside the lock
    lock.lock();
    std::erase_if(running_, [id](const Running& r) { return r.id == id; });
    // Jobs its paths held back may start now.
    if (!jobs_.empty()) wake_.notify_all();
  }
}

std::size_t Worker::waiting() const {
  std::lock_guard lock(mutex_);
  return answers_.size();
}

void Worker::answer_due() {
  std::size_t due = 0;
  {
    std::lock_guard lock(mutex_);
    due = answers_.size();
  }
  for (; due > 0; --due) {
    Answer next;
    {
      std::lock_guard lock(mutex_);
      next = std::move(answers_.front());
      answers_.pop_front();
    }
    next();
  }
}

}  // namespace host
