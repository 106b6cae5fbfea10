// libFuzzer target for the skill text formatter's number formats: any
// suffix text is accepted as a conversion or refused with a message, and
// an accepted one prints any number within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "game/custom/number_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  double real = 0;
  std::int64_t whole = 0;
  if (size >= sizeof real) {
    std::memcpy(&real, data, sizeof real);
    std::memcpy(&whole, data, sizeof whole);
    data += sizeof real;
    size -= sizeof real;
  }
  const std::string_view fmt(reinterpret_cast<const char*>(data), size);
  using namespace game::custom;
  std::string error;
  if (const auto c = parse_conversion(fmt, error)) {
    if (!error.empty() || !suffix_shape(fmt) || c->width > 99 || c->precision > 99) std::abort();
    const std::string text = c->integral() ? formatted(whole, *c) : formatted(real, *c);
    // A precision of 0 prints nothing of a zero integer, as C does.
    if ((text.empty() && !(c->integral() && whole == 0 && c->precision == 0 && c->width == 0)) ||
        text.size() > 512) {
      std::abort();
    }
  } else if (error.empty()) {
    std::abort();
  }
  if (plain(real).empty() || coefficient_text(rounded(real)).empty()) std::abort();
  return 0;
}
