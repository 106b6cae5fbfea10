// The developer console's input line, read as a command word and the words
// of its arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace framework::console {

struct TypedLine {
  std::string command;                 // the first word
  std::vector<std::string> arguments;  // each further word, unevaluated
};

// Splits the line at runs of spaces; a line without any word is its own
// command word (so the empty line gives the empty command).
TypedLine read_line(std::string_view line);

// The opening gesture of the command panel: clicks on the hidden button,
// each within the window of the one before. Readings are monotonic
// milliseconds from the caller.
class Gesture {
 public:
  static constexpr double kWindowMs = 500;
  static constexpr int kClicks = 10;

  explicit Gesture(double loaded_ms) : last_ms_(loaded_ms) {}

  struct Click {
    double span_ms;  // since the click before (or the load)
    bool opens;      // this click completes the gesture
  };
  Click click(double now_ms);

 private:
  double last_ms_;
  int count_ = 0;
};

}  // namespace framework::console
