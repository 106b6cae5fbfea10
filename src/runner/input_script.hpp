// Timed input for a run, read from a text file: one event a line, each
// due at a frame number or a time on the virtual clock.
//
//   # a comment; blank lines are skipped
//   WHEN EVENT ARGUMENTS...
//
// WHEN is N (due once N frames have run; 0 is before the first) or Nms
// (due once the virtual clock reads N milliseconds). The events:
//   move X Y               the pointer moves
//   down X Y [BUTTON]      a button goes down (BUTTON 0, the left one, by default)
//   up X Y [BUTTON]        a button goes up
//   click X Y [BUTTON]     down and up at one place
//   wheel DELTA            the wheel turns
//   key_down KEY           a key goes down, by the framework's key name
//   key_up KEY             a key goes up
//   type TEXT              text typed into the focused control
//   enter TEXT             text typed and confirmed with the enter key
// Events are delivered in the file's order: one waits for the ones before.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace runner {

struct InputEvent {
  enum class Kind { move, down, up, click, wheel, key_down, key_up, type, enter };

  int line = 0;               // in the file, from 1
  std::optional<int> frame;   // due after this many frames, or
  std::optional<double> ms;   // once the clock reads this
  Kind kind = Kind::move;
  int x = 0;
  int y = 0;
  int button = 0;
  double delta = 0;
  std::string text;           // the key name or the typed text
};

struct InputScript {
  std::vector<InputEvent> events;
  std::string error;  // "line N: ..." when a line did not parse
};

// The largest coordinate, frame number and button an input line may give.
inline constexpr int kMaxInputCoordinate = 1'000'000;
inline constexpr int kMaxInputButton = 15;

InputScript parse_input(std::istream& in);

}  // namespace runner
