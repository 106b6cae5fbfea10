#include "host/archive/archive_files.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "host/temporary_file.hpp"

namespace host::archive {

namespace fs = std::filesystem;

namespace {

struct FreeReader {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
struct FreeWriter {
  void operator()(struct archive* a) const { archive_write_free(a); }
};
using Reader = std::unique_ptr<struct archive, FreeReader>;
using Writer = std::unique_ptr<struct archive, FreeWriter>;

constexpr std::size_t kBlock = 64 * 1024;

FileJobResult failure(int code, std::string error) { return {code, std::move(error)}; }

std::string error_of(struct archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "unknown archive error";
}

// The parts of a path, split at "/" and "\".
std::vector<std::string_view> parts_of(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool absolute_or_drive(std::string_view path) {
  if (path.empty()) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

Reader new_reader() {
  Reader reader(archive_read_new());
  archive_read_support_format_zip(reader.get());
  archive_read_support_format_7zip(reader.get());
  return reader;
}

Reader open_reader(const fs::path& file, FileJobResult& result) {
  Reader reader = new_reader();
  if (archive_read_open_filename(reader.get(), file.c_str(), kBlock) != ARCHIVE_OK) {
    std::error_code ec;
    result = fs::is_regular_file(file, ec) ? failure(kFileJobBadArchive, error_of(reader.get()))
                                           : failure(kFileJobUnreadable, "cannot read " + file.string());
    return nullptr;
  }
  return reader;
}

// The next entry; nothing at the end or on an error (then `result` says which).
archive_entry* next_entry(struct archive* reader, FileJobResult& result) {
  archive_entry* entry = nullptr;
  const int status = archive_read_next_header(reader, &entry);
  if (status == ARCHIVE_OK || status == ARCHIVE_WARN) return entry;
  if (status != ARCHIVE_EOF) result = failure(kFileJobBadArchive, error_of(reader));
  return nullptr;
}

// An entry as the checks read it.
struct Checked {
  std::string path;  // relative, "/" between the parts
  std::string hardlink;
};

// Checks one entry against the links met before it; nothing when it is
// unsafe, with the reason in `why`.
std::optional<Checked> check(archive_entry* entry, const std::set<std::string>& links,
                             std::string& why) {
  const char* raw = archive_entry_pathname(entry);
  const std::string name = raw ? raw : "";
  const auto path = safe_entry_path(name);
  if (!path) {
    why = "entry path leaves the folder: " + name;
    return std::nullopt;
  }
  const auto type = archive_entry_filetype(entry);
  const char* hardlink = archive_entry_hardlink(entry);
  Checked checked{*path, {}};
  if (hardlink) {
    const auto target = safe_entry_path(hardlink);
    if (!target || target->empty()) {
      why = "hard link leaves the folder: " + name;
      return std::nullopt;
    }
    checked.hardlink = *target;
  } else if (type == AE_IFLNK) {
    const char* target = archive_entry_symlink(entry);
    if (!target || !safe_link_target(target)) {
      why = "link leaves the folder: " + name + " -> " + (target ? target : "");
      return std::nullopt;
    }
  } else if (type != AE_IFREG && type != AE_IFDIR) {
    why = "entry is not a file, a folder or a link: " + name;
    return std::nullopt;
  }
  if (checked.path.empty() && (type != AE_IFDIR || hardlink)) {
    why = "entry has no name";
    return std::nullopt;
  }
  // Nothing is written through a link of the archive.
  for (const std::string* p : {&checked.path, &checked.hardlink}) {
    for (std::size_t slash = p->find('/'); slash != std::string::npos; slash = p->find('/', slash + 1)) {
      if (links.count(p->substr(0, slash))) {
        why = "entry goes through a link: " + name;
        return std::nullopt;
      }
    }
  }
  return checked;
}

// Every entry of an open archive checked, none written; with `read_data`
// each entry's data is read through too. Gives the count.
FileJobResult check_entries(struct archive* reader, int& count, const Stop& stop, bool read_data) {
  FileJobResult result;
  std::set<std::string> links;
  count = 0;
  while (archive_entry* entry = next_entry(reader, result)) {
    if (stop && stop()) return failure(kFileJobStopped, "stopped");
    std::string why;
    const auto checked = check(entry, links, why);
    if (!checked) return failure(kFileJobUnsafeEntry, why);
    if (archive_entry_filetype(entry) == AE_IFLNK) links.insert(checked->path);
    ++count;
    for (bool more = read_data; more;) {
      const void* block = nullptr;
      std::size_t size = 0;
      la_int64_t offset = 0;
      const int status = archive_read_data_block(reader, &block, &size, &offset);
      if (status == ARCHIVE_EOF) break;
      if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return failure(kFileJobBadArchive, error_of(reader));
    }
  }
  return result;
}

// The first pass: every entry checked, none written. Gives the count.
FileJobResult check_all(const fs::path& archive, int& count, const Stop& stop) {
  FileJobResult result;
  Reader reader = open_reader(archive, result);
  if (!reader) return result;
  return check_entries(reader.get(), count, stop, false);
}

FileJobResult copy_data(struct archive* reader, struct archive* writer, const Stop& stop) {
  for (;;) {
    if (stop && stop()) return failure(kFileJobStopped, "stopped");
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int status = archive_read_data_block(reader, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return {};
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return failure(kFileJobBadArchive, error_of(reader));
    if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
      return failure(kFileJobUnwritable, error_of(writer));
    }
  }
}

// The second pass, into a folder that exists and whose path holds no link.
FileJobResult extract_all(const fs::path& archive, const fs::path& folder, int total,
                          const Report& report, const Stop& stop) {
  FileJobResult result;
  Reader reader = open_reader(archive, result);
  if (!reader) return result;
  Writer writer(archive_write_disk_new());
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  std::set<std::string> links;
  int done = 0;
  while (archive_entry* entry = next_entry(reader.get(), result)) {
    if (stop && stop()) return failure(kFileJobStopped, "stopped");
    std::string why;
    // Checked again: the archive may have changed since the first pass.
    const auto checked = check(entry, links, why);
    if (!checked) return failure(kFileJobUnsafeEntry, why);
    if (archive_entry_filetype(entry) == AE_IFLNK) links.insert(checked->path);
    if (report) report({total, done, checked->path});
    if (!checked->path.empty()) {
      archive_entry_set_pathname(entry, (folder / checked->path).c_str());
      if (!checked->hardlink.empty()) archive_entry_set_hardlink(entry, (folder / checked->hardlink).c_str());
      if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
        return failure(kFileJobUnwritable, error_of(writer.get()));
      }
      result = copy_data(reader.get(), writer.get(), stop);
      if (!result.ok()) return result;
      if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
        return failure(kFileJobUnwritable, error_of(writer.get()));
      }
    }
    ++done;
  }
  if (!result.ok()) return result;
  if (archive_write_close(writer.get()) != ARCHIVE_OK) return failure(kFileJobUnwritable, error_of(writer.get()));
  if (report) report({total, done, {}});
  return result;
}

// The files and folders to pack, with their paths in the archive, sorted.
std::vector<std::pair<fs::path, std::string>> gather(const fs::path& source, std::error_code& ec) {
  std::vector<std::pair<fs::path, std::string>> items;
  const auto status = fs::symlink_status(source, ec);
  if (ec) return items;
  if (fs::is_regular_file(status)) {
    items.emplace_back(source, source.filename().string());
    return items;
  }
  if (!fs::is_directory(status)) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return items;
  }
  for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    const auto kind = it->symlink_status(ec);
    if (ec) break;
    std::string name = it->path().lexically_relative(source).generic_string();
    if (fs::is_directory(kind)) {
      items.emplace_back(it->path(), name + "/");
    } else if (fs::is_regular_file(kind)) {
      items.emplace_back(it->path(), std::move(name));
    }
  }
  std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return items;
}

FileJobResult write_zip(const std::vector<std::pair<fs::path, std::string>>& items, const fs::path& file,
                        const Report& report, const Stop& stop) {
  Writer writer(archive_write_new());
  if (archive_write_set_format_zip(writer.get()) != ARCHIVE_OK ||
      archive_write_open_filename(writer.get(), file.c_str()) != ARCHIVE_OK) {
    return failure(kFileJobUnwritable, error_of(writer.get()));
  }
  const int total = static_cast<int>(items.size());
  int done = 0;
  std::array<char, kBlock> block{};
  for (const auto& [path, name] : items) {
    if (stop && stop()) return failure(kFileJobStopped, "stopped");
    if (report) report({total, done, name});
    std::error_code ec;
    const bool folder = name.back() == '/';
    const auto size = folder ? 0 : fs::file_size(path, ec);
    if (ec) return failure(kFileJobUnreadable, "cannot read " + path.string());
    const auto time = fs::last_write_time(path, ec);
    const auto seconds = ec ? 0
                            : std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::file_clock::to_sys(time).time_since_epoch())
                                  .count();
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), name.c_str());
    archive_entry_set_filetype(entry.get(), folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry.get(), folder ? 0755 : 0644);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(size));
    archive_entry_set_mtime(entry.get(), seconds, 0);
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
      return failure(kFileJobUnwritable, error_of(writer.get()));
    }
    if (!folder) {
      std::ifstream in(path, std::ios::binary);
      if (!in) return failure(kFileJobUnreadable, "cannot read " + path.string());
      std::uintmax_t left = size;
      while (left > 0 && in) {
        in.read(block.data(), static_cast<std::streamsize>(std::min<std::uintmax_t>(left, block.size())));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        if (archive_write_data(writer.get(), block.data(), got) < 0) {
          return failure(kFileJobUnwritable, error_of(writer.get()));
        }
        left -= got;
      }
      // A file that shrank while it was packed would leave a short entry.
      if (left > 0) return failure(kFileJobUnreadable, "file changed while packed: " + path.string());
    }
    ++done;
  }
  if (archive_write_close(writer.get()) != ARCHIVE_OK) return failure(kFileJobUnwritable, error_of(writer.get()));
  if (report) report({total, done, {}});
  return {};
}

}  // namespace

std::optional<std::string> safe_entry_path(std::string_view path) {
  if (absolute_or_drive(path)) return std::nullopt;
  std::string out;
  for (const auto part : parts_of(path)) {
    if (part == "..") return std::nullopt;
    if (part.empty() || part == ".") continue;
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

bool safe_link_target(std::string_view target) {
  if (target.empty() || absolute_or_drive(target)) return false;
  const auto parts = parts_of(target);
  return std::none_of(parts.begin(), parts.end(), [](std::string_view part) { return part == ".."; });
}

FileJobResult unpack(const fs::path& archive, const fs::path& folder, const Report& report,
                     const Stop& stop) {
  int total = 0;
  FileJobResult result = check_all(archive, total, stop);
  if (!result.ok() || total == 0) return result;
  std::error_code ec;
  const bool existed = fs::exists(fs::symlink_status(folder, ec));
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) return failure(kFileJobUnwritable, "cannot make " + folder.string());
  // Entries are checked against links on the disk below the folder; the
  // folder's own path is taken as it resolves.
  const fs::path real = fs::canonical(folder, ec);
  if (ec) return failure(kFileJobUnwritable, "cannot resolve " + folder.string());
  result = extract_all(archive, real, total, report, stop);
  if (!result.ok() && !existed) fs::remove_all(real, ec);
  return result;
}

FileJobResult scan(std::string_view bytes, int& count) {
  count = 0;
  Reader reader = new_reader();
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return failure(kFileJobBadArchive, error_of(reader.get()));
  }
  return check_entries(reader.get(), count, nullptr, true);
}

std::optional<std::string> read_entry(const fs::path& archive, std::string_view name, std::size_t limit) {
  FileJobResult result;
  Reader reader = open_reader(archive, result);
  if (!reader) return std::nullopt;
  while (archive_entry* entry = next_entry(reader.get(), result)) {
    const char* raw = archive_entry_pathname(entry);
    if (!raw || name != raw) continue;
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry)) return std::nullopt;
    std::string data;
    std::array<char, kBlock> block;
    for (;;) {
      const la_ssize_t read = archive_read_data(reader.get(), block.data(), block.size());
      if (read < 0) return std::nullopt;
      if (read == 0) return data;
      if (data.size() + static_cast<std::size_t>(read) > limit) return std::nullopt;
      data.append(block.data(), static_cast<std::size_t>(read));
    }
  }
  return std::nullopt;
}

FileJobResult pack(const fs::path& source, const fs::path& archive, const Report& report, const Stop& stop) {
  std::error_code ec;
  const auto items = gather(source, ec);
  if (ec) return failure(kFileJobUnreadable, "cannot read " + source.string());
  if (!archive.parent_path().empty()) fs::create_directories(archive.parent_path(), ec);
  const fs::path temporary = temporary_beside(archive);
  FileJobResult result = write_zip(items, temporary, report, stop);
  if (result.ok()) {
    fs::rename(temporary, archive, ec);
    if (ec) result = failure(kFileJobUnwritable, "cannot write " + archive.string());
  }
  if (!result.ok()) fs::remove(temporary, ec);
  return result;
}

}  // namespace host::archive
