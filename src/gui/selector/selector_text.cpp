/*
 * Splits a selector text at its dots in one pass: "a.@b..c" gives a, @, b, an empty element and c.
 */
#include "gui/selector/selector_text.hpp"

namespace framework::selector {

std::vector<std::string> parse_selector_text(std::string_view text) {
  std::vector<std::string> elements;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    const std::string_view segment =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!segment.empty() && (segment.front() == '@' || segment.front() == '#')) {
      elements.emplace_back(1, segment.front());
      // A lone "@" still gives two elements, the second empty, so a marker has an element after
      // it.
      elements.emplace_back(segment.substr(1));
    } else {
      elements.emplace_back(segment);
    }
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return elements;
}

}  // namespace framework::selector
