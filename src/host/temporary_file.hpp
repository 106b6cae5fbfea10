// A fresh name beside a file, for writing it whole before it is moved into
// place: hidden, with the process id and a counter, so writers in several
// processes and threads never meet.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace host {

inline std::filesystem::path temporary_beside(const std::filesystem::path& file) {
  static std::atomic<unsigned> next{0};
  return file.parent_path() / ("." + file.filename().string() + "." + std::to_string(::getpid()) + "-" +
                               std::to_string(next++) + ".tmp");
}

}  // namespace host
