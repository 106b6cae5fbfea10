// libFuzzer target for the archive reader: any bytes either read through as
// a zip or 7z archive whose entries all pass the unpacking checks, or fail
// with a result code, never crash; what passes has only safe entry paths.
// The fuzzer's process is held to the reader's memory bound, as the
// reading process is, plus room for the fuzzer's own data: an archive
// whose headers claim more fails with a result code instead of ending the
// run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/archive/archive_files.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  constexpr std::uint64_t kFuzzerOwn = std::uint64_t{256} << 20;
  if (!host::archive::limit_memory(host::archive::Limits{}.memory + kFuzzerOwn)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int count = 0;
  const auto result =
      host::archive::scan(std::string_view(reinterpret_cast<const char*>(data), size), count);
  if (result.ok() == !result.error.empty()) std::abort();  // a failure says why, a success nothing
  if (count < 0) std::abort();
  return 0;
}
