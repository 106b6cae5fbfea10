/*
 * Turns archive and flush requests into jobs on the worker's threads and passes their results back
 * to the caller's callbacks. Zip and unzip resolve both paths under the root first, then hand them
 * with the work to the shared job runner; flush queues its own job. All three share one count of
 * unfinished jobs.
 */
#include "host/archive/background_file_jobs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "host/archive/archive_files.hpp"
#include "host/file_job_runner.hpp"

namespace host {

namespace fs = std::filesystem;

BackgroundFileJobs::BackgroundFileJobs(fs::path root, Pump& pump, std::size_t threads, Unpack unpack)
    : root_(std::move(root)), unpack_(std::move(unpack)), worker_(pump, threads) {
  // An empty function would throw when called; the default unpacks with the standard limits, 256
  // MiB of memory and 4 GiB of data.
  if (!unpack_) {
    unpack_ = [](const fs::path& archive, const fs::path& folder, const FileJobReport& report,
                 const FileJobStop& stop) { return archive::unpack(archive, folder, report, stop); };
  }
}

fs::path BackgroundFileJobs::full(const std::string& path) const { return under_root(root_, path); }

void BackgroundFileJobs::unzip(std::string archive, std::string folder, Progress progress, Done done) {
  fs::path from = full(archive);
  fs::path into = full(folder);
  run_file_job(worker_, active_, {from, into}, std::move(progress), std::move(done),
               [this, from, into](const FileJobReport& report, const FileJobStop& stop) {
                 return unpack_(from, into, report, stop);
               });
}

void BackgroundFileJobs::zip(std::string source, std::string archive, Progress progress, Done done) {
  fs::path from = full(source);
  fs::path into = full(archive);
  run_file_job(worker_, active_, {from, into}, std::move(progress), std::move(done),
               [from, into](const FileJobReport& report, const FileJobStop& stop) {
                 return archive::pack(from, into, report, stop);
               });
}

void BackgroundFileJobs::flush(std::function<void(int code)> done) {
  // Counted before queueing, so a waiting flush already shows in active().
  ++active_;
  // After every job queued before it, and before every job queued after.
  worker_.run([this, done = std::move(done)]() mutable {
    int code = 0;
    const int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      code = errno;
    } else {
      // Flushes the whole file system holding the root; errno is saved before close can overwrite
      // it.
      if (::syncfs(fd) != 0) code = errno;
      ::close(fd);
    }
    worker_.answer([this, done = std::move(done), code] {
      // Lowered first, so done sees a count without this flush.
      --active_;
      if (done) done(code);
    });
  });
}

}  // namespace host
