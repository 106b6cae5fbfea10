#include "framework/console/typed_line.hpp"

#include "framework/util/split.hpp"

namespace framework::console {

TypedLine read_line(std::string_view line) {
  std::vector<std::string> words = util::split(line, ' ');
  TypedLine typed;
  typed.command = std::move(words.front());
  typed.arguments.assign(std::make_move_iterator(words.begin() + 1),
                         std::make_move_iterator(words.end()));
  return typed;
}

Gesture::Click Gesture::click(double now_ms) {
  const double span = now_ms - last_ms_;
  if (span > kWindowMs) count_ = 0;
  last_ms_ = now_ms;
  ++count_;
  return {span, count_ == kClicks};
}

}  // namespace framework::console
