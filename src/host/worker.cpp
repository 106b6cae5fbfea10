#include "host/worker.hpp"

#include <utility>

namespace host {

Worker::Worker(Pump& pump) : step_(pump.add([this](double) { answer_due(); })) {}

Worker::~Worker() {
  step_.reset();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Worker::run(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
  }
  wake_.notify_one();
}

void Worker::answer(Answer answer) {
  std::lock_guard lock(mutex_);
  if (!stopping_) answers_.push_back(std::move(answer));
}

bool Worker::stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void Worker::loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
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
