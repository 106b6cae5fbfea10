#include "host/pump.hpp"

#include <algorithm>
#include <iterator>

namespace host {

Pump::Registration& Pump::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    reset();
    pump_ = other.pump_;
    id_ = other.id_;
    other.pump_ = nullptr;
  }
  return *this;
}

void Pump::Registration::reset() {
  if (pump_) pump_->remove(id_);
  pump_ = nullptr;
}

void Pump::post(Answer answer) {
  const std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

Pump::Registration Pump::add(Step step) {
  const std::uint64_t id = ++next_id_;
  steps_.push_back({id, std::move(step)});
  return {this, id};
}

void Pump::remove(std::uint64_t id) {
  auto it = std::find_if(steps_.begin(), steps_.end(), [id](const Entry& e) { return e.id == id; });
  if (it == steps_.end()) return;
  if (running_) {
    it->step = nullptr;  // compacted once the run is over
  } else {
    steps_.erase(it);
  }
}

void Pump::run(double ms) {
  if (running_) return;  // a run from inside a run does nothing
  // Whatever way the run ends, also by an exception out of an answer or a
  // step: the answers not yet run wait for the next run, before any posted
  // since, and the steps removed meanwhile go.
  struct Finish {
    Pump& pump;
    std::vector<Answer> answers;
    std::size_t next = 0;
    ~Finish() {
      if (next < answers.size()) {
        const std::lock_guard lock(pump.mutex_);
        pump.answers_.insert(pump.answers_.begin(), std::make_move_iterator(answers.begin() + next),
                             std::make_move_iterator(answers.end()));
      }
      pump.running_ = false;
      std::erase_if(pump.steps_, [](const Entry& e) { return !e.step; });
    }
  } finish{*this, {}};
  {
    const std::lock_guard lock(mutex_);
    finish.answers.swap(answers_);
  }
  running_ = true;
  while (finish.next < finish.answers.size()) {
    Answer answer = std::move(finish.answers[finish.next++]);
    answer();
  }
  // By index: a step may add steps (they wait for the next run) or remove
  // any step.
  const std::size_t count = steps_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!steps_[i].step) continue;
    Step step = steps_[i].step;  // a copy: the step may remove itself
    step(ms);
  }
}

std::size_t Pump::waiting() const {
  const std::lock_guard lock(mutex_);
  return answers_.size();
}

}  // namespace host
