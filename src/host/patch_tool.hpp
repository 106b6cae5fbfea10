// The host's patch tool: makes a new file from an old one and a binary
// patch (the bsdiff format: a "BSDIFF40" header and three bzip2 blocks of
// controls, differences and extra bytes). A call only queues the job; it
// runs off the script thread and its completion runs on the frame loop
// through the process's pump (host/pump.hpp), never from inside the call.
// Relative paths are resolved under the host's application root folder.
#pragma once

#include <functional>
#include <string>

#include "host/file_jobs.hpp"

namespace host {

class PatchTool {
 public:
  using Done = std::function<void(FileJobResult)>;

  virtual ~PatchTool() = default;

  // Writes the new file beside its place and moves it there once whole; on
  // failure nothing is left at `new_file` (a file there before is kept).
  // On success the result's `md5` is the new file's digest, taken off the
  // frame loop.
  // Codes: kFileJobUnreadable (the old file or the patch cannot be read),
  // kFileJobBadArchive (not a patch, a damaged one, or one that reaches
  // outside what it makes), kFileJobUnwritable, kFileJobStopped.
  virtual void apply(std::string old_file, std::string patch_file, std::string new_file, Done done) = 0;
  // Jobs queued whose completion has not run yet.
  virtual std::size_t active() const = 0;
};

}  // namespace host
