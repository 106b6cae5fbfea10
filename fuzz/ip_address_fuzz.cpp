// libFuzzer target for the entrance address: from any environment string
// and `server` value, the address chosen is nothing or an acceptable one
// (never a path step out of its folder).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lobby/ip/ip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The first NUL byte, if any, ends the environment string; the rest is `server`.
  const auto split = input.find('\0');
  lobby::ip::Sources sources{input.substr(0, split), std::nullopt};
  if (split != std::string::npos) sources.server = input.substr(split + 1);
  const lobby::ip::Choice choice = lobby::ip::choose(sources);
  if (choice.address) {
    const std::string& address = *choice.address;
    if (!lobby::ip::acceptable(address) || address.find('/') != std::string::npos ||
        address == "..") {
      std::abort();
    }
  }
  return 0;
}
