// The file service over the real file system, under one root folder. Each
// write reaches the disk before it returns (the file synced, then renamed
// into place); a flush also syncs the folders whose entries those renames
// changed, and answers through the pump. The flagged store is the folder
// "Flags" under the root, one file per name; the installed resource
// archive is the zip archive "Res.pak" at the root.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/files.hpp"
#include "host/pump.hpp"

namespace host {

class DiskFiles final : public Files {
 public:
  static constexpr const char* kFlagFolder = "Flags";
  static constexpr const char* kResourceArchive = "Res.pak";
  // The largest archive entry `read_cache` reads.
  static constexpr std::size_t kLargestCacheEntry = 16 * 1024 * 1024;

  // A relative root is taken from the current folder.
  // Flushes answer through `pump`, which must outlive the service.
  DiskFiles(const std::filesystem::path& root, Pump& pump);

  const std::filesystem::path& root() const override { return root_; }
  ReadResult read(std::string_view path) const override;
  int write(std::string_view path, std::string_view content) override;
  int write_private(std::string_view path, std::string_view content) override;
  void flush(std::function<void(int code)> done) override;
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
  int write_flagged(std::string_view name, std::string_view text) override;
  ReadResult read_flagged(std::string_view name) const override;
  ReadResult read_cache(std::string_view name) const override;
  bool offers_archive_copy() const override { return archive_copy_; }
  std::vector<std::string> archive_entries(std::string_view archive) const override;
  int copy_archive_entry(std::string_view archive, std::string_view entry, std::string_view target) override;
  // Stands in for an older host that cannot copy archive entries.
  void set_archive_copy(bool offered) { archive_copy_ = offered; }
  void add_resource_path(std::string_view path) override;
  std::vector<std::string> resource_paths() const override { return resource_paths_; }
  void add_image_path(std::string_view key, std::string_view folder) override;
  std::optional<std::string> find_image(std::string_view path) const override;

 private:
  // The full path of a given one; nothing for a text holding a NUL byte.
  std::optional<std::filesystem::path> full(std::string_view path) const;

  // Writes with the mode of a new file, or of the old file when unset.
  int write_with(std::string_view path, std::string_view content, std::optional<unsigned> mode);

  std::filesystem::path root_;
  Pump& pump_;
  std::set<std::filesystem::path> unsynced_folders_;
  std::vector<std::string> resource_paths_;
  std::vector<std::pair<std::string, std::string>> image_paths_;  // key, folder
  bool archive_copy_ = true;
};

}  // namespace host
