#include "framework/util/split.hpp"

namespace framework::util {

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> runs;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) runs.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (runs.empty()) runs.emplace_back(text);
  return runs;
}

}  // namespace framework::util
