// The file service's work that runs in the background: unpacking zip and 7z
// archives, packing a folder into a zip archive, flushing written files to
// the disk. A call only queues the job; the jobs run off the script thread,
// and their progress reports and completions run on the frame loop through
// the process's pump (host/pump.hpp), never from inside the call that
// queued them. Jobs on paths apart may run at the same time and end in any
// order; a job naming a path that an earlier job names too (the same path,
// or one inside the other) starts once that one has ended, and completes
// after it. Relative paths are resolved under the host's application root
// folder; absolute paths are used as given.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace host {

// Result codes of the archive jobs; 0 is success.
enum FileJobCode : int {
  kFileJobOk = 0,
  kFileJobUnreadable = 1,   // the source cannot be opened or read
  kFileJobBadArchive = 2,   // not a zip or 7z archive (or patch), or a damaged one
  kFileJobUnsafeEntry = 3,  // an entry would land outside the target folder
  kFileJobUnwritable = 4,   // the target cannot be written
  kFileJobStopped = 5,      // the service ended before the job did
};

struct FileJobResult {
  FileJobResult() = default;
  FileJobResult(int code_, std::string error_ = {}, std::string md5_ = {})
      : code(code_), error(std::move(error_)), md5(std::move(md5_)) {}

  int code = kFileJobOk;
  std::string error;  // what went wrong, empty on success
  std::string md5;    // a patch's result: the digest of the file it made
  bool ok() const { return code == kFileJobOk; }
};

// Entries of the archive in all, entries done, and the entry being worked on.
struct FileJobProgress {
  int total = 0;
  int done = 0;
  std::string current;
};

class FileJobs {
 public:
  using Progress = std::function<void(const FileJobProgress&)>;
  using Done = std::function<void(FileJobResult)>;

  virtual ~FileJobs() = default;

  // Unpacks a zip or 7z archive into a folder, making it and the folders on
  // the way. Every entry is checked before anything is written: an entry
  // whose path holds "..", is absolute or names a drive, a link whose target
  // is absolute or climbs with "..", and anything but files, folders and
  // links refuse the whole archive (kFileJobUnsafeEntry). An archive
  // without entries leaves the folder as it was. A job that fails after
  // writing removes the folder again when it made it. The reading is held
  // to a memory bound and its data to what the entries declare, within a
  // bound of its own (host/archive/archive_files.hpp `Limits`): past either
  // the job fails (kFileJobBadArchive) and says which.
  virtual void unzip(std::string archive, std::string folder, Progress progress, Done done) = 0;
  // Packs a folder (what it holds, paths relative to it) or a single file
  // into a zip archive, which is written beside its place and moved there
  // once whole. Links are left out.
  virtual void zip(std::string source, std::string archive, Progress progress, Done done) = 0;
  // Flushes the files written so far to the disk, after the jobs queued
  // before it and before those queued after it; `done` gets 0 or the
  // system's error number.
  virtual void flush(std::function<void(int code)> done) = 0;
  // Jobs queued whose completion has not run yet.
  virtual std::size_t active() const = 0;
};

}  // namespace host
