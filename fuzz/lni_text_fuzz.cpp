// libFuzzer target for the LNI text parser and the formula compiler. Any
// text parses or fails with a message naming the file and a line; sections
// come in the order of their lines, each with a name; any formula text
// compiles to a chunk that returns it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/lni/lni_text.hpp"
#include "game/lni_loader/formula.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto sections = game::lni::parse(text, "fuzz.ini");
    int line = 0;
    for (const auto& section : sections) {
      if (section.name.empty() || section.line < line) std::abort();
      line = section.line;
      for (const auto& entry : section.entries) {
        if (!entry.keyed || entry.value.line < section.line) std::abort();
      }
    }
  } catch (const game::lni::ParseError& e) {
    if (std::string_view(e.what()).rfind("fuzz.ini:", 0) != 0) std::abort();
  }
  const std::string chunk = game::formula::compile_formula(text.substr(0, 512), 3);
  if (chunk.rfind("local __level, _u = ...\n", 0) != 0) std::abort();
  return 0;
}
