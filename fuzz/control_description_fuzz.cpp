// libFuzzer target for the raw scenes' control descriptions. Any text
// gives records or fails with std::runtime_error; every record but the
// first has a parent that an earlier record names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "scenes/host/control_description.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto records = scenes::control_records(text, "");
    std::set<std::string> seen;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (i == 0 ? !records[i].parent.empty() : !seen.count(records[i].parent)) std::abort();
      seen.insert(records[i].id);
    }
  } catch (const std::runtime_error&) {
  }
  try {
    scenes::control_value(text);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
