// libFuzzer target for the runner's two input files: the timed input
// lines and the stand-in host's JSON settings. Any bytes read without a
// crash; every event read lies within the bounds a line may give, and
// settings read hold only values in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "runner/host_settings.hpp"
#include "runner/input_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  const auto script = runner::parse_input(in);
  if (!script.error.empty() && !script.events.empty()) std::abort();
  for (const auto& e : script.events) {
    if (e.frame.has_value() == e.ms.has_value() || e.line < 1) std::abort();
    if (e.ms && !(std::isfinite(*e.ms) && *e.ms >= 0)) std::abort();
    if (std::abs(e.x) > runner::kMaxInputCoordinate || std::abs(e.y) > runner::kMaxInputCoordinate ||
        e.button < 0 || e.button > runner::kMaxInputButton || !std::isfinite(e.delta)) {
      std::abort();
    }
  }
  const auto settings = runner::parse_host_settings(text, "/fuzz");
  if (settings.settings.has_value() == !settings.error.empty()) std::abort();
  if (settings.settings) {
    const auto& s = *settings.settings;
    if ((s.screen_width && *s.screen_width < 1) || (s.screen_height && *s.screen_height < 1)) std::abort();
    for (size_t i = 1; i < s.entrance.size(); ++i) {
      if (s.entrance[i - 1].at_ms > s.entrance[i].at_ms) std::abort();
    }
  }
  return 0;
}
