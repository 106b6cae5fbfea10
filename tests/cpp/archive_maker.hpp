// Archives a test makes: entries written as given, hostile names included.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// One entry of an archive a test makes.
struct Entry {
  std::string path;
  std::string content{};
  unsigned type = AE_IFREG;
  std::string symlink{};  // target of a symbolic link
};

// Writes the entries as given, hostile names included, as zip or 7z.
inline void make_archive(const std::filesystem::path& file, const std::vector<Entry>& entries, bool seven = false) {
  std::unique_ptr<struct archive, int (*)(struct archive*)> writer(archive_write_new(), archive_write_free);
  if (seven) {
    archive_write_set_format_7zip(writer.get());
  } else {
    archive_write_set_format_zip(writer.get());
  }
  ASSERT_EQ(archive_write_open_filename(writer.get(), file.c_str()), ARCHIVE_OK);
  for (const auto& e : entries) {
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), e.path.c_str());
    archive_entry_set_filetype(entry.get(), e.type);
    archive_entry_set_perm(entry.get(), e.type == AE_IFDIR ? 0755 : 0644);
    if (!e.symlink.empty()) archive_entry_set_symlink(entry.get(), e.symlink.c_str());
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.content.size()));
    ASSERT_EQ(archive_write_header(writer.get(), entry.get()), ARCHIVE_OK) << e.path;
    if (!e.content.empty()) archive_write_data(writer.get(), e.content.data(), e.content.size());
  }
  ASSERT_EQ(archive_write_close(writer.get()), ARCHIVE_OK);
}

}  // namespace testing_support
