// The file service's background jobs on one worker thread: archives through
// libarchive (zip and 7z read, zip written), flushes through the system.
#pragma once

#include <filesystem>

#include "host/file_jobs.hpp"
#include "host/worker.hpp"

namespace host {

class BackgroundFileJobs final : public FileJobs {
 public:
  // Relative paths are taken under `root`; the answers run on `pump`.
  BackgroundFileJobs(std::filesystem::path root, Pump& pump);
  // Stops the running job at its next step; callbacks not yet run never are.
  ~BackgroundFileJobs() override = default;

  void unzip(std::string archive, std::string folder, Progress progress, Done done) override;
  void zip(std::string source, std::string archive, Progress progress, Done done) override;
  void flush(std::function<void(int code)> done) override;
  std::size_t active() const override { return active_; }

 private:
  std::filesystem::path full(const std::string& path) const;

  std::filesystem::path root_;
  std::size_t active_ = 0;  // touched on the frame loop only
  Worker worker_;           // last: its thread ends before the rest goes
};

}  // namespace host
