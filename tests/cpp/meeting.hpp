// A meeting point for work on several threads: each arrival waits until
// all have arrived, so work that cannot run at the same time times out
// rather than passing by luck.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testing_support {

class Meeting {
 public:
  explicit Meeting(int count) : left_(count) {}

  // Waits for the others; false when the limit passed first.
  bool arrive(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    if (--left_ <= 0) {
      met_.notify_all();
      return true;
    }
    return met_.wait_for(lock, limit, [this] { return left_ <= 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable met_;
  int left_;
};

}  // namespace testing_support
