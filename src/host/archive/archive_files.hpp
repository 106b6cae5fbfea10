// Unpacking and packing archives with libarchive, on the calling thread.
// The background file jobs run these on their worker; tests call them
// directly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What reading one archive may take. An archive's headers make the reader
// allocate what they claim, and its data may inflate to more than its
// entries declare: past either bound the job fails with kFileJobBadArchive
// and says which.
struct Limits {
  // Memory the reading may add to its process (it runs in a process of its
  // own, limited to this much more than it started with).
  std::uint64_t memory = std::uint64_t{256} << 20;
  // Bytes of data all entries together may declare and unpack to; no entry
  // may unpack to more than it declares.
  std::uint64_t unpacked = std::uint64_t{4} << 30;
};

// Reads zip and 7z archives, in a process of its own (the program
// `client-archive` beside the running one) held to `limits`; a stop ends
// that process.
FileJobResult unpack(const std::filesystem::path& archive, const std::filesystem::path& folder,
                     const Report& report, const Stop& stop, const Limits& limits = {});
// As `unpack`, in this process and thread: the data bound holds, the memory
// bound only as far as the process has limited itself (`limit_memory`).
FileJobResult unpack_here(const std::filesystem::path& archive, const std::filesystem::path& folder,
                          const Report& report, const Stop& stop, const Limits& limits = {});
// Limits this whole process to `bytes` more address space than it holds
// now; false when the system refused. For a process that only reads
// archives.
bool limit_memory(std::uint64_t bytes);
// Reads a zip or 7z archive held in memory through, in this process, every
// entry checked as `unpack` checks it and its data read against the data
// bound; writes nothing. Gives the count of entries read.
FileJobResult scan(std::string_view bytes, int& count, const Limits& limits = {});
// The data of the regular file entry named exactly `name` in a zip or 7z
// archive; nothing when the archive cannot be read, holds no such entry or
// the entry is larger than `limit` bytes.
std::optional<std::string> read_entry(const std::filesystem::path& archive, std::string_view name,
                                      std::size_t limit);
// The names of an archive's entries in the archive's order, each as
// `safe_entry_path` makes it; entries it refuses, and the folder itself, are
// left out. Nothing when the archive cannot be read.
std::optional<std::vector<std::string>> entry_names(const std::filesystem::path& archive);
// Copies the regular file entry whose name `safe_entry_path` makes `name`
// to the file `target` (written beside it and moved into place, the folders
// on the way made), its data held to the data bound. kFileJobUnreadable
// when there is no such entry or no archive.
FileJobResult copy_entry(const std::filesystem::path& archive, std::string_view name,
                         const std::filesystem::path& target, const Limits& limits = {});
// The program that `unpack` runs: `client-archive unpack ARCHIVE FOLDER
// MEMORY DATA` (the bounds in bytes) answers on its standard output.
int reader_main(int argc, char** argv);
// Writes a zip archive of a folder's contents or of one file.
FileJobResult pack(const std::filesystem::path& source, const std::filesystem::path& archive,
                   const Report& report, const Stop& stop);

}  // namespace host::archive
