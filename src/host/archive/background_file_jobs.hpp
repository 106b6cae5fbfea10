// The file service's background jobs on a few worker threads: archives
// through libarchive (zip and 7z read, zip written), flushes through the
// system. Jobs on paths apart run side by side; a job on a path an earlier
// one also names (the same path, or one inside the other) waits for it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>

#include "host/file_job_runner.hpp"
#include "host/file_jobs.hpp"
#include "host/worker.hpp"

namespace host {

class BackgroundFileJobs final : public FileJobs {
 public:
  // How an archive is unpacked into a folder: `archive::unpack` unless told.
  using Unpack = std::function<FileJobResult(const std::filesystem::path& archive,
                                             const std::filesystem::path& folder, const FileJobReport&,
                                             const FileJobStop&)>;

  // Relative paths are taken under `root`; the answers run on `pump`; the
  // jobs run on up to `threads` threads at once.
  BackgroundFileJobs(std::filesystem::path root, Pump& pump, std::size_t threads = Worker::default_threads(),
                     Unpack unpack = {});
  // Stops the running jobs at their next step; callbacks not yet run never are.
  ~BackgroundFileJobs() override = default;

  void unzip(std::string archive, std::string folder, Progress progress, Done done) override;
  void zip(std::string source, std::string archive, Progress progress, Done done) override;
  void flush(std::function<void(int code)> done) override;
  std::size_t active() const override { return active_; }
  std::size_t threads() const { return worker_.threads(); }

 private:
  std::filesystem::path full(const std::string& path) const;

  std::filesystem::path root_;
  Unpack unpack_;
  std::size_t active_ = 0;  // touched on the frame loop only
  Worker worker_;           // last: its threads end before the rest goes
};

}  // namespace host
