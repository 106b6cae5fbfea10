// The record of frame durations: the processor seconds each frame handler
// took, for a bounded window of the most recent frames, with the time the
// first frame began and the latest one ended.
#pragma once

#include <cstddef>
#include <vector>

namespace framework {

class FrameRecord {
 public:
  static constexpr std::size_t kWindow = 1024;

  void add(double began, double ended) {
    if (count_ == 0) start_ = began;
    finish_ = ended;
    const double duration = ended - began;
    if (durations_.size() < kWindow) {
      durations_.push_back(duration);
    } else {
      durations_[oldest_] = duration;
      oldest_ = (oldest_ + 1) % kWindow;
    }
    ++count_;
  }

  // The durations kept, oldest first.
  template <class F>
  void each(F&& f) const {
    for (std::size_t i = 0; i < durations_.size(); ++i) {
      f(durations_[(oldest_ + i) % durations_.size()]);
    }
  }

  std::size_t size() const { return durations_.size(); }
  // Every frame recorded, also those the window no longer holds.
  std::size_t frames() const { return count_; }
  double start() const { return start_; }
  double finish() const { return finish_; }

 private:
  std::vector<double> durations_;
  std::size_t oldest_ = 0;
  std::size_t count_ = 0;
  double start_ = 0;
  double finish_ = 0;
};

}  // namespace framework
