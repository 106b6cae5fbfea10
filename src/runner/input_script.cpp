/*
 * Turns the text of a timed input file into a list of events, or into one error and no events. The
 * reader takes the lines one at a time, drops blanks and comments, and hands each remaining line
 * to a parser that reads the due time first and then lets a table keyed by event name decide how
 * the arguments are read. Words are views into the current line's buffer, so whatever an event
 * keeps is copied out before the next line overwrites it. The first line that does not parse ends
 * the reading.
 */
#include "runner/input_script.hpp"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

namespace runner {

namespace {

using Kind = InputEvent::Kind;

// How many numbers an event takes after its name, and whether it takes
// the rest of the line as text instead.
struct Shape {
  Kind kind;
  int least;  // numbers required
  int most;   // numbers allowed
  bool text;  // the rest of the line is a text
};

// The transparent comparator lets a lookup take a string view without building a string. Entries
// marked as text never have their two counts read.
const std::map<std::string, Shape, std::less<>> kShapes = {
    {"move", {Kind::move, 2, 2, false}},         {"down", {Kind::down, 2, 3, false}},
    {"up", {Kind::up, 2, 3, false}},             {"click", {Kind::click, 2, 3, false}},
    {"wheel", {Kind::wheel, 1, 1, false}},       {"key_down", {Kind::key_down, 0, 0, true}},
    {"key_up", {Kind::key_up, 0, 0, true}},      {"type", {Kind::type, 0, 0, true}},
    {"enter", {Kind::enter, 0, 0, true}},
};

// The whole word must be the number: "12px" stops early and fails the `ptr == end` test, and a
// value too large for int fails through `ec`. A number outside the range has already been written
// to `out` when this returns false, so callers must not use it then.
bool whole_number(std::string_view word, int least, int most, int& out) {
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, out);
  return ec == std::errc() && ptr == end && out >= least && out <= most;
}

bool finite_number(std::string_view word, double& out) {
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, out);
  // from_chars also reads "inf" and "nan", hence the finite test.
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The words of `text` split at spaces and tabs.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    // With blanks at the end of the text, the first inner loop runs to the end and leaves an empty
    // word, which is dropped here.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// The text after the first `count` words of `line`, less one separator.
std::string_view rest_after(std::string_view line, const std::vector<std::string_view>& words,
                            size_t count) {
  // `words` must be views into `line` itself, as the offset comes from subtracting their pointers,
  // and `count` must be from 1 to the number of words. For "5 type  hi" and count 2 the offset is
  // 6, so the text is " hi": the second space belongs to it.
  const std::string_view last = words[count - 1];
  const size_t end = static_cast<size_t>(last.data() + last.size() - line.data());
  return end < line.size() ? line.substr(end + 1) : std::string_view();
}

// Reads one line into `event`; the error otherwise.
std::string parse_line(std::string_view line, InputEvent& event) {
  const auto words = words_of(line);
  if (words.size() < 2) return "expected WHEN EVENT ...";
  std::string_view when = words[0];
  // A bare "ms" is too short for this branch and is refused below as a frame number.
  if (when.size() > 2 && when.substr(when.size() - 2) == "ms") {
    double ms = 0;
    if (!finite_number(when.substr(0, when.size() - 2), ms) || ms < 0) {
      return "bad time: " + std::string(when);
    }
    event.ms = ms;
  } else {
    int frame = 0;
    if (!whole_number(when, 0, kMaxInputCoordinate, frame)) {
      return "bad frame number or time: " + std::string(when);
    }
    event.frame = frame;
  }
  const auto shape = kShapes.find(words[1]);
  if (shape == kShapes.end()) return "unknown event: " + std::string(words[1]);
  event.kind = shape->second.kind;
  // Text events leave before the count check, since further words are part of their text. Typed
  // text may be empty, a key name may not.
  if (shape->second.text) {
    const std::string_view text = rest_after(line, words, 2);
    const bool key = event.kind == Kind::key_down || event.kind == Kind::key_up;
    if (key && text.empty()) return std::string(words[1]) + " needs a key name";
    event.text = std::string(text);
    return {};
  }
  // There are at least two words here, so the subtraction cannot wrap. "5 click 10 20 1" gives 3.
  const size_t count = words.size() - 2;
  if (count < static_cast<size_t>(shape->second.least) ||
      count > static_cast<size_t>(shape->second.most)) {
    return std::string(words[1]) + " takes " + std::to_string(shape->second.least) +
           (shape->second.most > shape->second.least
                ? " to " + std::to_string(shape->second.most)
                : std::string()) +
           " numbers";
  }
  if (event.kind == Kind::wheel) {
    if (!finite_number(words[2], event.delta)) return "bad wheel delta: " + std::string(words[2]);
    return {};
  }
  // Every event that gets this far requires two numbers, so both words exist. The fifth is looked
  // at only when the count is 3; otherwise the button stays 0.
  if (!whole_number(words[2], -kMaxInputCoordinate, kMaxInputCoordinate, event.x) ||
      !whole_number(words[3], -kMaxInputCoordinate, kMaxInputCoordinate, event.y)) {
    return "bad position: " + std::string(words[2]) + " " + std::string(words[3]);
  }
  if (count == 3 && !whole_number(words[4], 0, kMaxInputButton, event.button)) {
    return "bad button: " + std::string(words[4]);
  }
  return {};
}

}  // namespace

InputScript parse_input(std::istream& in) {
  InputScript script;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // getline removes only the newline, so a file with CRLF endings would otherwise leave a
    // carriage return in typed text or in the last number.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    InputEvent event;
    event.line = number;
    if (std::string error = parse_line(std::string_view(line).substr(first), event);
        !error.empty()) {
      // Events read before the bad line are dropped too, so an error never comes with half a
      // script.
      script.events.clear();
      script.error = "line " + std::to_string(number) + ": " + error;
      return script;
    }
    script.events.push_back(std::move(event));
  }
  return script;
}

}  // namespace runner
