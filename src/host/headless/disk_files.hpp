// The file service over the real file system, under one root folder.
#pragma once

#include "host/files.hpp"

namespace host {

class DiskFiles final : public Files {
 public:
  // A relative root is taken from the current folder.
  explicit DiskFiles(const std::filesystem::path& root);

  const std::filesystem::path& root() const override { return root_; }
  ReadResult read(std::string_view path) const override;
  int write(std::string_view path, std::string_view content) override;
  int remove(std::string_view path) override;
  bool copy(std::string_view from, std::string_view to) override;
  bool rename(std::string_view from, std::string_view to) override;
  bool copy_to_folder(std::string_view source, std::string_view folder) override;
  bool create_dir(std::string_view path) override;
  bool exist_dir(std::string_view path) const override;
  bool exist_file(std::string_view path) const override;
  std::vector<std::string> list(std::string_view path) const override;
  std::vector<std::string> walk_dir(std::string_view path) const override;
  std::string attribute_type(std::string_view path) const override;
  std::optional<long long> file_time(std::string_view path) const override;
  void add_resource_path(std::string_view path) override;
  std::vector<std::string> resource_paths() const override { return resource_paths_; }

 private:
  // The full path of a given one; nothing for a text holding a NUL byte.
  std::optional<std::filesystem::path> full(std::string_view path) const;

  std::filesystem::path root_;
  std::vector<std::string> resource_paths_;
};

}  // namespace host
