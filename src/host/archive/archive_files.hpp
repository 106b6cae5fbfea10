// Unpacking and packing archives with libarchive, on the calling thread.
// The background file jobs run these on their worker; tests call them
// directly.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_jobs.hpp"

namespace host::archive {

using Report = std::function<void(const FileJobProgress&)>;
// Asked between steps; true ends the job with kFileJobStopped.
using Stop = std::function<bool()>;

// The entry path made relative with "/" between its parts ("." and empty
// parts dropped; empty for the folder itself), or nothing when it is
// absolute, names a drive or holds a ".." part. "\" counts as a separator
// too, as archives made on Windows use it.
std::optional<std::string> safe_entry_path(std::string_view path);
// A link target stays at or below the link's own folder: relative, no
// drive, no ".." part. (A ".." that stays inside on paper can leave through
// another link of the same archive, so none is taken.)
bool safe_link_target(std::string_view target);

// Reads zip and 7z archives.
FileJobResult unpack(const std::filesystem::path& archive, const std::filesystem::path& folder,
                     const Report& report, const Stop& stop);
// Reads a zip or 7z archive held in memory through, every entry checked as
// `unpack` checks it and its data read; writes nothing. Gives the count of
// entries read.
FileJobResult scan(std::string_view bytes, int& count);
// The data of the regular file entry named exactly `name` in a zip or 7z
// archive; nothing when the archive cannot be read, holds no such entry or
// the entry is larger than `limit` bytes.
std::optional<std::string> read_entry(const std::filesystem::path& archive, std::string_view name,
                                      std::size_t limit);
// Writes a zip archive of a folder's contents or of one file.
FileJobResult pack(const std::filesystem::path& source, const std::filesystem::path& archive,
                   const Report& report, const Stop& stop);

}  // namespace host::archive
