/*
 * Walks a pattern from left to right and reports its first syntax error as text. walk steps over
 * one item at a time and records which captures are closed, while class_end finds where a
 * single-character class stops. Either one throws Broken at a fault, which ends the walk, and
 * pattern_error turns it into the returned message.
 */
#include "controls/text_pattern/pattern_check.hpp"

#include <vector>

namespace controls::text_pattern {

namespace {

struct Broken {
  std::string message;
};

// The position after the single-character class at `at` ("%x", "[set]",
// or one character).
size_t class_end(std::string_view p, size_t at) {
  const char c = p[at++];
  if (c == '%') {
    if (at >= p.size()) throw Broken{"malformed pattern (ends with '%')"};
    return at + 1;
  }
  if (c == '[') {
    if (at < p.size() && p[at] == '^') ++at;
    // In "[]]" the first "]" is a member and the second ends the set, giving 3. When the pattern
    // runs out, the loop condition leads back to the throw.
    do {  // the first character after the bracket belongs to the set
      if (at >= p.size()) throw Broken{"malformed pattern (missing ']')"};
      if (p[at++] == '%' && at < p.size()) ++at;
    } while (at >= p.size() || p[at] != ']');
    return at + 1;
  }
  return at;
}

void walk(std::string_view p) {
  std::vector<bool> closed;  // by capture, in the order they open
  size_t at = 0;
  if (!p.empty() && p[0] == '^') at = 1;
  while (at < p.size()) {
    const char c = p[at];
    if (c == '(') {
      const bool position = at + 1 < p.size() && p[at + 1] == ')';
      closed.push_back(position);
      at += position ? 2 : 1;
      continue;
    }
    if (c == ')') {
      // Finds the innermost open capture: in "(a(b)c)" the first ")" closes the second capture,
      // the next one skips it and closes the first.
      size_t open = closed.size();
      while (open > 0 && closed[open - 1]) --open;
      if (open == 0) throw Broken{"invalid pattern capture"};
      closed[open - 1] = true;
      ++at;
      continue;
    }
    if (c == '$' && at + 1 == p.size()) break;
    if (c == '%' && at + 1 < p.size()) {
      const char next = p[at + 1];
      if (next == 'b') {
        if (at + 3 >= p.size()) throw Broken{"malformed pattern (missing arguments to '%b')"};
        at += 4;
        continue;
      }
      if (next == 'f') {
        at += 2;
        if (at >= p.size() || p[at] != '[') throw Broken{"missing '[' after '%f' in pattern"};
        at = class_end(p, at);
        continue;
      }
      if (next >= '0' && next <= '9') {
        // "%1" gives index 0. "%0" gives -1 and is refused, as is the "%1" in "(a%1)", whose
        // capture is still open.
        const int index = next - '1';
        if (index < 0 || static_cast<size_t>(index) >= closed.size() || !closed[static_cast<size_t>(index)]) {
          throw Broken{std::string("invalid capture index %") + std::to_string(index + 1)};
        }
        at += 2;
        continue;
      }
    }
    at = class_end(p, at);
    if (at < p.size() && (p[at] == '*' || p[at] == '+' || p[at] == '-' || p[at] == '?')) ++at;
  }
  for (const bool done : closed) {
    if (!done) throw Broken{"unfinished capture"};
  }
}

}  // namespace

std::optional<std::string> pattern_error(std::string_view pattern) {
  try {
    walk(pattern);
  } catch (const Broken& broken) {
    return broken.message;
  }
  return std::nullopt;
}

}  // namespace controls::text_pattern
