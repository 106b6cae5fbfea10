// libFuzzer target for the typed input of the developer tools: the
// console's line and the automated-test id. Any text reads without a
// crash; the words of a line hold no space and join back to a text with
// the same words, and an id read is a map part and 14 digits found in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/auto_test/test_id.hpp"
#include "framework/console/typed_line.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto line = framework::console::read_line(text);
  if (!line.arguments.empty() || line.command.find(' ') == std::string::npos) {
    std::string joined = line.command;
    for (const auto& word : line.arguments) {
      if (word.empty() || word.find(' ') != std::string::npos) std::abort();
      joined += " " + word;
    }
    const auto again = framework::console::read_line(joined);
    if (again.command != line.command || again.arguments != line.arguments) std::abort();
  }
  if (const auto id = framework::auto_test::read_test_id(text)) {
    if (id->map.empty() || id->digits.size() != 14) std::abort();
    if (text.find(id->map + "_" + id->digits) == std::string_view::npos) std::abort();
    if (framework::auto_test::launch_time_text(*id).size() != 19) std::abort();
  }
  return 0;
}
