// The file service over the real file system, under one root folder.
#pragma once

#include "host/files.hpp"

namespace host {

class DiskFiles final : public Files {
 public:
  explicit DiskFiles(std::filesystem::path root) : root_(std::move(root)) {}
  const std::filesystem::path& root() const override { return root_; }
  std::optional<std::string> read(std::string_view path) const override;

 private:
  std::filesystem::path root_;
};

}  // namespace host
