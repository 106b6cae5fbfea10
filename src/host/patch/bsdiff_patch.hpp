// Applying a binary patch of the bsdiff format, on the calling thread. The
// patch tool runs it on its worker; tests and the fuzz target call it
// directly.
//
// The format: a 32-byte header ("BSDIFF40", then the compressed sizes of
// the control and difference blocks and the size of the new file, each an
// 8-byte sign-and-magnitude little-endian number), then the three bzip2
// blocks. The control block holds triples (x, y, z): add x bytes of the
// difference block to the old file's bytes at the old position, copy y
// bytes of the extra block, move the old position by z. Old bytes outside
// the old file count as 0.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string_view>

#include "host/file_jobs.hpp"

namespace host::patch {

// Takes each piece of the new file in order; false ends the work.
using Sink = std::function<bool(std::string_view piece)>;
// Asked between steps; true ends the job with kFileJobStopped.
using Stop = std::function<bool()>;

// Makes the new file from the old one's bytes into `sink`. A header that
// announces more than `limit` bytes is refused as a bad patch.
FileJobResult apply(std::string_view old_bytes, std::string_view patch, const Sink& sink,
                    const Stop& stop = nullptr,
                    std::uint64_t limit = std::numeric_limits<std::int64_t>::max());

// The same between files; the new file is written beside its place and
// moved there once whole.
FileJobResult apply_files(const std::filesystem::path& old_file, const std::filesystem::path& patch_file,
                          const std::filesystem::path& new_file, const Stop& stop = nullptr);

}  // namespace host::patch
