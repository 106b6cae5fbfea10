// How the background file services run one job on their worker: the job
// names the paths it works on (it runs beside the jobs on other paths);
// the work gets a progress report (the newest value reaches the frame loop
// at most once a pump run) and a stop test (true once the worker is
// going); its result, or the message of an exception it threw, goes to
// `done` on the frame loop. `active` counts the jobs whose completion has
// not run.
#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "host/file_jobs.hpp"
#include "host/worker.hpp"

namespace host {

// A path as the services take it: relative ones under the root folder,
// absolute ones as given.
inline std::filesystem::path under_root(const std::filesystem::path& root, const std::string& path) {
  const std::filesystem::path given(path);
  return given.is_absolute() ? given : root / given;
}

using FileJobReport = std::function<void(const FileJobProgress&)>;
using FileJobStop = std::function<bool()>;

// Work: FileJobResult(const FileJobReport&, const FileJobStop&).
template <class Work>
void run_file_job(Worker& worker, std::size_t& active, Worker::Paths paths, FileJobs::Progress progress,
                  FileJobs::Done done, Work work) {
  ++active;
  auto job = [&worker, &active, progress = std::move(progress), done = std::move(done),
              work = std::move(work)]() mutable {
    LatestProgress<FileJobProgress> latest(worker, std::move(progress));
    FileJobResult result;
    try {
      result = work(FileJobReport([&latest](const FileJobProgress& now) { latest.report(now); }),
                    FileJobStop([&worker] { return worker.stopping(); }));
    } catch (const std::exception& e) {  // no memory, a path the system refuses
      result = {kFileJobUnwritable, e.what()};
    }
    worker.answer([&active, done = std::move(done), result = std::move(result)]() mutable {
      --active;
      if (done) done(std::move(result));
    });
  };
  worker.run(std::move(job), std::move(paths));
}

}  // namespace host
