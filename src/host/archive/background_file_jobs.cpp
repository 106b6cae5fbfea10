#include "host/archive/background_file_jobs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <utility>

#include "host/archive/archive_files.hpp"

namespace host {

namespace fs = std::filesystem;

BackgroundFileJobs::BackgroundFileJobs(fs::path root) : root_(std::move(root)) {}

fs::path BackgroundFileJobs::full(const std::string& path) const {
  const fs::path given(path);
  return given.is_absolute() ? given : root_ / given;
}

template <class Work>
void BackgroundFileJobs::queue(Progress progress, Done done, Work work) {
  ++active_;
  worker_.run([this, progress = std::move(progress), done = std::move(done), work = std::move(work)]() mutable {
    LatestProgress<FileJobProgress> latest(worker_, std::move(progress));
    FileJobResult result;
    try {
      result = work([&latest](const FileJobProgress& now) { latest.report(now); },
                    [this] { return worker_.stopping(); });
    } catch (const std::exception& e) {  // no memory, a path the system refuses
      result = {kFileJobUnwritable, e.what()};
    }
    worker_.answer([this, done = std::move(done), result = std::move(result)]() mutable {
      --active_;
      if (done) done(std::move(result));
    });
  });
}

void BackgroundFileJobs::unzip(std::string archive, std::string folder, Progress progress, Done done) {
  queue(std::move(progress), std::move(done),
        [from = full(archive), into = full(folder)](const archive::Report& report, const archive::Stop& stop) {
          return archive::unpack(from, into, report, stop);
        });
}

void BackgroundFileJobs::zip(std::string source, std::string archive, Progress progress, Done done) {
  queue(std::move(progress), std::move(done),
        [from = full(source), into = full(archive)](const archive::Report& report, const archive::Stop& stop) {
          return archive::pack(from, into, report, stop);
        });
}

void BackgroundFileJobs::flush(std::function<void(int code)> done) {
  ++active_;
  worker_.run([this, done = std::move(done)]() mutable {
    int code = 0;
    const int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      code = errno;
    } else {
      if (::syncfs(fd) != 0) code = errno;
      ::close(fd);
    }
    worker_.answer([this, done = std::move(done), code] {
      --active_;
      if (done) done(code);
    });
  });
}

}  // namespace host
