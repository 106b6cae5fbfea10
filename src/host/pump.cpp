#include "host/pump.hpp"

#include <algorithm>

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
  std::vector<Answer> answers;
  {
    const std::lock_guard lock(mutex_);
    answers.swap(answers_);
  }
  const bool outer = !running_;
  running_ = true;
  for (auto& answer : answers) answer();
  // By index: a step may add steps (they wait for the next run) or remove
  // any step.
  const std::size_t count = steps_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!steps_[i].step) continue;
    Step step = steps_[i].step;  // a copy: the step may remove itself
    step(ms);
  }
  if (outer) {
    running_ = false;
    std::erase_if(steps_, [](const Entry& e) { return !e.step; });
  }
}

std::size_t Pump::waiting() const {
  const std::lock_guard lock(mutex_);
  return answers_.size();
}

}  // namespace host
