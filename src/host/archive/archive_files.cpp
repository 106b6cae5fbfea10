/*
 * Unpacks, checks, reads and packs archives through libarchive: zip and 7-Zip for reading, zip for
 * writing. Unpacking runs in a child process with bounded memory, which checks the whole archive
 * in one pass, checks it again while it writes in a second, and sends records through a pipe that
 * the parent turns into progress reports and a result. The passes share the entry checks and the
 * data bound, and each keeps its own set of links met so far. Packing and copying one entry write
 * a temporary file and rename it last, so a failed job leaves the target as it was.
 */
#include "host/archive/archive_files.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

extern char** environ;

#include "host/temporary_file.hpp"

namespace host::archive {

namespace fs = std::filesystem;

namespace {

// Freeing a libarchive handle also closes it, so each early return in the functions below releases
// the open file without a cleanup step of its own.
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

// Whole multiples of 1048576 are given in MB and other amounts in bytes, so no bound is rounded in
// an error text: 67108864 gives "64 MB", 1500000 gives "1500000 bytes".
std::string megabytes(std::uint64_t bytes) {
  if (bytes % (1 << 20) != 0) return std::to_string(bytes) + " bytes";
  return std::to_string(bytes >> 20) + " MB";
}

// A failure of the reader: when an allocation it asked for was refused, the
// memory bound is why.
FileJobResult read_failure(struct archive* reader, const Limits& limits) {
  // Both places are asked because a refused allocation may show in errno or in the reader's own
  // error number. errno counts only because the callers set it to 0 just before the library call;
  // an old ENOMEM would otherwise be blamed on this archive.
  if (errno == ENOMEM || archive_errno(reader) == ENOMEM) {
    return failure(kFileJobBadArchive,
                   "reading the archive needs more than its memory bound of " + megabytes(limits.memory));
  }
  return failure(kFileJobBadArchive, error_of(reader));
}

// The data bound over one archive: the sizes the entries declare, and what
// their data turns out to hold.
class DataBound {
 public:
  // Only a reference is kept, so the limits must outlive this object.
  explicit DataBound(const Limits& limits) : limits_(limits) {}

  // A new entry; an error text when its declared size passes the bound.
  std::optional<std::string> entry(archive_entry* entry, const std::string& name) {
    name_ = name;
    read_ = 0;
    declared_ = -1;
    if (!archive_entry_size_is_set(entry)) return std::nullopt;
    const la_int64_t size = archive_entry_size(entry);
    // The sum so far never passes the bound, so the subtraction cannot wrap, while adding a huge
    // declared size to the sum could. With a bound of 100, entries of 60 and 50 fail at the
    // second, as 50 is more than the 40 left.
    if (size < 0 || static_cast<std::uint64_t>(size) > limits_.unpacked - declared_total_) {
      return "the archive declares more data than its bound of " + megabytes(limits_.unpacked);
    }
    declared_ = size;
    declared_total_ += static_cast<std::uint64_t>(size);
    return std::nullopt;
  }
  // Data of the current entry; an error text past its declared size or past
  // the bound.
  std::optional<std::string> data(std::size_t size) {
    // Counted over all entries, and on its own apart from the declared sizes, because an entry may
    // declare no size at all. As above, the subtraction cannot wrap, since a block is added only
    // after it fits.
    if (size > limits_.unpacked - read_total_) {
      return "the archive unpacks to more than its bound of " + megabytes(limits_.unpacked);
    }
    read_total_ += size;
    read_ += size;
    // An entry that holds less than it declares passes here; only more is refused.
    if (declared_ >= 0 && read_ > static_cast<std::uint64_t>(declared_)) {
      return "entry unpacks to more than it declares: " + name_;
    }
    return std::nullopt;
  }

 private:
  // The two totals run over the whole archive, while the name, the declared size and the read
  // count are reset by each call of entry().
  const Limits& limits_;
  std::string name_;
  la_int64_t declared_ = -1;  // of the current entry; -1 when it declares none
  std::uint64_t read_ = 0;    // of the current entry
  std::uint64_t declared_total_ = 0;
  std::uint64_t read_total_ = 0;
};

// The parts of a path, split at "/" and "\".
std::vector<std::string_view> parts_of(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The loop runs one step past the last character so that the final part is pushed too. Empty
  // parts are kept: "a//b" gives "a", "" and "b", and an empty path gives one empty part. The
  // parts are views into `path` and live no longer than its text.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// A drive letter counts even without a slash after it, so "C:x" is refused like "C:\x". The cast
// keeps a character with the high bit set from reaching isalpha as a negative number.
bool absolute_or_drive(std::string_view path) {
  if (path.empty()) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// Just these two formats are enabled, so a file in another format fails to open or to give a first
// header.
Reader new_reader() {
  Reader reader(archive_read_new());
  archive_read_support_format_zip(reader.get());
  archive_read_support_format_7zip(reader.get());
  return reader;
}

Reader open_reader(const fs::path& file, FileJobResult& result) {
  Reader reader = new_reader();
  if (archive_read_open_filename(reader.get(), file.c_str(), kBlock) != ARCHIVE_OK) {
    // The library's error does not tell a missing file from a damaged one, so the file is looked
    // at afterwards: a regular file that would not open is a bad archive, anything else is
    // unreadable. `result` is touched only on failure.
    std::error_code ec;
    result = fs::is_regular_file(file, ec) ? failure(kFileJobBadArchive, error_of(reader.get()))
                                           : failure(kFileJobUnreadable, "cannot read " + file.string());
    return nullptr;
  }
  return reader;
}

// The next entry; nothing at the end or on an error (then `result` says which).
archive_entry* next_entry(struct archive* reader, FileJobResult& result, const Limits& limits) {
  archive_entry* entry = nullptr;
  errno = 0;
  const int status = archive_read_next_header(reader, &entry);
  // A warning still comes with a usable entry, so it does not end the walk. The entry belongs to
  // the reader and is overwritten by the next call; callers copy what they want to keep.
  if (status == ARCHIVE_OK || status == ARCHIVE_WARN) return entry;
  if (status != ARCHIVE_EOF) result = read_failure(reader, limits);
  return nullptr;
}

// The next block of the current entry's data, checked against the bound;
// false at its end, or on an error (then `result` says which).
bool next_block(struct archive* reader, DataBound& bound, const Limits& limits, const void*& block,
                std::size_t& size, la_int64_t& offset, FileJobResult& result) {
  // Cleared so that read_failure sees only an error of this call.
  errno = 0;
  const int status = archive_read_data_block(reader, &block, &size, &offset);
  if (status == ARCHIVE_EOF) return false;
  if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
    result = read_failure(reader, limits);
    return false;
  }
  // The bound is asked before the caller sees the block, so data past it is never written. The
  // block points into the reader's own buffer and holds until the next read.
  if (auto error = bound.data(size)) {
    result = failure(kFileJobBadArchive, *error);
    return false;
  }
  return true;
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
  // Hard links are looked at before the type, since such an entry may also carry the type of a
  // plain file. Its target is a path within the archive, so it follows the same rule as an entry's
  // own path.
  if (hardlink) {
    const auto target = safe_entry_path(hardlink);
    if (!target || target->empty()) {
      why = "hard link leaves the folder: " + name;
      return std::nullopt;
    }
    checked.hardlink = *target;
  } else if (type == AE_IFLNK) {
    // A symbolic link's target is only judged here; its text is written to the disk as it stands.
    const char* target = archive_entry_symlink(entry);
    if (!target || !safe_link_target(target)) {
      why = "link leaves the folder: " + name + " -> " + (target ? target : "");
      return std::nullopt;
    }
  } else if (type != AE_IFREG && type != AE_IFDIR) {
    why = "entry is not a file, a folder or a link: " + name;
    return std::nullopt;
  }
  // A path such as "./" cleans to nothing and names the folder itself, which only a folder entry
  // may do.
  if (checked.path.empty() && (type != AE_IFDIR || hardlink)) {
    why = "entry has no name";
    return std::nullopt;
  }
  // Nothing is written through a link of the archive.
  for (const std::string* p : {&checked.path, &checked.hardlink}) {
    // Each folder above the path is looked up among the links, the full path itself not. With the
    // link "a/b" met before, "a/b/c" tries "a", then "a/b", and is refused. Cleaned paths on both
    // sides make the plain text comparison enough: "a//b/c" becomes "a/b/c" first.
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
FileJobResult check_entries(struct archive* reader, int& count, const Stop& stop, bool read_data,
                            const Limits& limits) {
  FileJobResult result;
  std::set<std::string> links;
  DataBound bound(limits);
  count = 0;
  while (archive_entry* entry = next_entry(reader, result, limits)) {
    if (stop && stop()) return failure(kFileJobStopped, "stopped");
    std::string why;
    const auto checked = check(entry, links, why);
    if (!checked) return failure(kFileJobUnsafeEntry, why);
    if (auto error = bound.entry(entry, checked->path)) return failure(kFileJobBadArchive, *error);
    // Added after the entry's own check, so the set holds just the links that come before the next
    // entry. The order of the archive therefore matters, and every walk must begin with an empty
    // set.
    if (archive_entry_filetype(entry) == AE_IFLNK) links.insert(checked->path);
    ++count;
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    // The body is empty because next_block does the counting and checking. It also returns false
    // on an error, so `result` has to be looked at afterwards to tell that from the normal end of
    // the data.
    while (read_data && next_block(reader, bound, limits, block, size, offset, result)) {
    }
    if (!result.ok()) return result;
  }
  return result;
}

// The first pass: every entry checked, none written. Gives the count.
FileJobResult check_all(const fs::path& archive, int& count, const Stop& stop, const Limits& limits) {
  FileJobResult result;
  Reader reader = open_reader(archive, result);
  if (!reader) return result;
  // Without reading the data, this pass can hold the archive only to the sizes it declares. What
  // the data really unpacks to is counted in the second pass.
  return check_entries(reader.get(), count, stop, false, limits);
}

FileJobResult copy_data(struct archive* reader, struct archive* writer, const Stop& stop,
                        DataBound& bound, const Limits& limits) {
  FileJobResult result;
  for (;;) {
    if (stop && stop()) return failure(kFileJobStopped, "stopped");
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    // The loop ends here both at the end of the entry, with `result` still ok, and on a read
    // error, with `result` set.
    if (!next_block(reader, bound, limits, block, size, offset, result)) return result;
    if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
      return failure(kFileJobUnwritable, error_of(writer));
    }
  }
}

// The second pass, into a folder that exists and whose path holds no link.
FileJobResult extract_all(const fs::path& archive, const fs::path& folder, int total,
                          const Report& report, const Stop& stop, const Limits& limits) {
  FileJobResult result;
  Reader reader = open_reader(archive, result);
  if (!reader) return result;
  Writer writer(archive_write_disk_new());
  // The writer refuses to follow links already on the disk, which the set of links from the
  // archive cannot know about. Absolute paths are not forbidden to it, because the paths set below
  // are absolute: they begin with the resolved folder.
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  std::set<std::string> links;
  DataBound bound(limits);
  int done = 0;
  while (archive_entry* entry = next_entry(reader.get(), result, limits)) {
    if (stop && stop()) return failure(kFileJobStopped, "stopped");
    std::string why;
    // Checked again: the archive may have changed since the first pass.
    const auto checked = check(entry, links, why);
    if (!checked) return failure(kFileJobUnsafeEntry, why);
    if (auto error = bound.entry(entry, checked->path)) return failure(kFileJobBadArchive, *error);
    if (archive_entry_filetype(entry) == AE_IFLNK) links.insert(checked->path);
    // Reported before the entry is written, with the count of those finished: three entries give
    // 0, 1 and 2 of 3, and the report after the close gives 3 of 3 with an empty path.
    if (report) report({total, done, checked->path});
    // An empty path is the target folder, which exists by now. It is not written but still
    // counted, so that `done` reaches the total of the first pass.
    if (!checked->path.empty()) {
      // The cleaned path replaces the archive's own, so what is written is exactly what was
      // checked. A hard link's target needs the folder in front as well, or it would be looked up
      // from the current directory.
      archive_entry_set_pathname(entry, (folder / checked->path).c_str());
      if (!checked->hardlink.empty()) archive_entry_set_hardlink(entry, (folder / checked->hardlink).c_str());
      if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
        return failure(kFileJobUnwritable, error_of(writer.get()));
      }
      result = copy_data(reader.get(), writer.get(), stop, bound, limits);
      if (!result.ok()) return result;
      // Finishing each entry by itself brings up its late errors here rather than at the next
      // header.
      if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
        return failure(kFileJobUnwritable, error_of(writer.get()));
      }
    }
    ++done;
  }
  if (!result.ok()) return result;
  // The close sets the times of folders, which have to wait until nothing more is written into
  // them, and it can still fail.
  if (archive_write_close(writer.get()) != ARCHIVE_OK) return failure(kFileJobUnwritable, error_of(writer.get()));
  if (report) report({total, done, {}});
  return result;
}

// The files and folders to pack, with their paths in the archive, sorted.
std::vector<std::pair<fs::path, std::string>> gather(const fs::path& source, std::error_code& ec) {
  std::vector<std::pair<fs::path, std::string>> items;
  // The status of the source itself is taken, without following it, so a source that is a symbolic
  // link ends as "no such file" below.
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
  // The source folder gets no entry of its own, and names are relative to it: for "pkg" holding
  // "img/a.png" the items are "img/" and "img/a.png". Links and special files are left out. An
  // error ends the loop with `ec` set, and the caller then drops the partial list.
  for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    const auto kind = it->symlink_status(ec);
    if (ec) break;
    std::string name = it->path().lexically_relative(source).generic_string();
    if (fs::is_directory(kind)) {
      // The ending slash is what marks a folder for write_zip.
      items.emplace_back(it->path(), name + "/");
    } else if (fs::is_regular_file(kind)) {
      items.emplace_back(it->path(), std::move(name));
    }
  }
  // Sorting gives the same order whatever order the disk lists, and puts a folder before its
  // contents, since "img/" is the beginning of "img/a.png".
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
    // A time that cannot be read becomes 0 instead of failing the job. The file clock may count
    // from another start than the system clock, so it is converted before the seconds are taken.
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
      // The header has already promised `size` bytes, so no more than that is read: a file that
      // grew since is cut at its earlier size.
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
  // The zip's directory of entries is written at the close, so the archive is complete only if
  // this succeeds.
  if (archive_write_close(writer.get()) != ARCHIVE_OK) return failure(kFileJobUnwritable, error_of(writer.get()));
  if (report) report({total, done, {}});
  return {};
}

}  // namespace

// Rebuilds the path with single "/" between its parts: "a/./b//c\d" gives "a/b/c/d". Any ".." is
// refused, even in "a/../b", which would stay inside. An empty answer is a valid one and means the
// folder itself, so callers must tell it from no answer.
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

// Stricter than it would need to be for links deep in the tree: "../x" is refused wherever the
// link lies, so a target can only point at or below the link's own folder.
bool safe_link_target(std::string_view target) {
  if (target.empty() || absolute_or_drive(target)) return false;
  const auto parts = parts_of(target);
  return std::none_of(parts.begin(), parts.end(), [](std::string_view part) { return part == ".."; });
}

FileJobResult unpack_here(const fs::path& archive, const fs::path& folder, const Report& report,
                          const Stop& stop, const Limits& limits) {
  int total = 0;
  FileJobResult result = check_all(archive, total, stop, limits);
  // An archive without entries succeeds here, before the folder is made.
  if (!result.ok() || total == 0) return result;
  std::error_code ec;
  // The link itself is looked at, so even a link that points nowhere counts as existing and is not
  // cleared away after a failure.
  const bool existed = fs::exists(fs::symlink_status(folder, ec));
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) return failure(kFileJobUnwritable, "cannot make " + folder.string());
  // Entries are checked against links on the disk below the folder; the
  // folder's own path is taken as it resolves.
  const fs::path real = fs::canonical(folder, ec);
  if (ec) return failure(kFileJobUnwritable, "cannot resolve " + folder.string());
  result = extract_all(archive, real, total, report, stop, limits);
  // Only a folder that this call made is removed. One that was there before keeps its old files,
  // together with whatever was unpacked into it before the failure.
  if (!result.ok() && !existed) fs::remove_all(real, ec);
  return result;
}

FileJobResult scan(std::string_view bytes, int& count, const Limits& limits) {
  count = 0;
  Reader reader = new_reader();
  errno = 0;
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return read_failure(reader.get(), limits);
  }
  // Every entry's data is unpacked and dropped, so damaged data and false sizes are found too, not
  // just bad headers. The job cannot be stopped on the way.
  return check_entries(reader.get(), count, nullptr, true, limits);
}

std::optional<std::string> read_entry(const fs::path& archive, std::string_view name, std::size_t limit) {
  FileJobResult result;
  Reader reader = open_reader(archive, result);
  if (!reader) return std::nullopt;
  while (archive_entry* entry = next_entry(reader.get(), result, Limits{})) {
    const char* raw = archive_entry_pathname(entry);
    // Compared with the name as the archive stores it, so "./a" does not answer to "a"; copy_entry
    // compares cleaned paths instead. With two entries of the same name the first one is taken.
    if (!raw || name != raw) continue;
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry)) return std::nullopt;
    std::string data;
    std::array<char, kBlock> block;
    for (;;) {
      const la_ssize_t read = archive_read_data(reader.get(), block.data(), block.size());
      if (read < 0) return std::nullopt;
      if (read == 0) return data;
      // Checked before the append, so the text never grows past `limit`; exactly `limit` bytes
      // still pass. The size the entry declares plays no part.
      if (data.size() + static_cast<std::size_t>(read) > limit) return std::nullopt;
      data.append(block.data(), static_cast<std::size_t>(read));
    }
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> entry_names(const fs::path& archive) {
  FileJobResult result;
  Reader reader = open_reader(archive, result);
  if (!reader) return std::nullopt;
  std::vector<std::string> names;
  while (archive_entry* entry = next_entry(reader.get(), result, Limits{})) {
    const char* raw = archive_entry_pathname(entry);
    if (!raw) continue;
    // Names whose path is refused, and the folder itself, are skipped rather than failing the
    // call. Folders are listed without their ending slash.
    if (auto name = safe_entry_path(raw); name && !name->empty()) names.push_back(std::move(*name));
  }
  // The loop also ends on a read error, and a list cut short must not pass for a whole one.
  if (!result.ok()) return std::nullopt;
  return names;
}

FileJobResult copy_entry(const fs::path& archive, std::string_view name, const fs::path& target,
                         const Limits& limits) {
  FileJobResult result;
  Reader reader = open_reader(archive, result);
  if (!reader) return result;
  while (archive_entry* entry = next_entry(reader.get(), result, limits)) {
    const char* raw = archive_entry_pathname(entry);
    const auto entry_name = raw ? safe_entry_path(raw) : std::nullopt;
    // `name` has to be in the cleaned form that entry_names gives; "a\b" or "./a" would match
    // nothing.
    if (!entry_name || *entry_name != name) continue;
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry)) {
      return failure(kFileJobUnreadable, "not a file: " + std::string(name));
    }
    DataBound bound(limits);
    if (auto error = bound.entry(entry, *entry_name)) return failure(kFileJobBadArchive, *error);
    std::error_code ec;
    // An error here is not looked at, because opening the temporary file then fails and is
    // reported.
    if (!target.parent_path().empty()) fs::create_directories(target.parent_path(), ec);
    const fs::path temporary = temporary_beside(target);
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      if (!out) return failure(kFileJobUnwritable, "cannot write " + target.string());
      std::array<char, kBlock> block;
      for (;;) {
        errno = 0;
        const la_ssize_t read = archive_read_data(reader.get(), block.data(), block.size());
        if (read == 0) break;
        std::optional<std::string> error;
        // A read error and a passed bound both end up in `error`, so one branch removes the
        // temporary file for either, and for a failed write as well. Nothing is written once
        // `error` is set.
        if (read < 0) error = read_failure(reader.get(), limits).error;
        else error = bound.data(static_cast<std::size_t>(read));
        if (!error) out.write(block.data(), read);
        if (error || !out) {
          out.close();
          fs::remove(temporary, ec);
          return error ? failure(kFileJobBadArchive, *error) : failure(kFileJobUnwritable, "cannot write " + target.string());
        }
      }
      // Buffered bytes may fail only when they reach the disk, so they are forced out and checked
      // before the file takes the target's place. The stream is closed at the end of this block,
      // ahead of the rename.
      out.flush();
      if (!out) {
        out.close();
        fs::remove(temporary, ec);
        return failure(kFileJobUnwritable, "cannot write " + target.string());
      }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
      fs::remove(temporary, ec);
      return failure(kFileJobUnwritable, "cannot write " + target.string());
    }
    return {};
  }
  // Reached when no entry matched; a walk broken off by an error reports that error instead of a
  // missing entry.
  if (!result.ok()) return result;
  return failure(kFileJobUnreadable, "no entry " + std::string(name));
}

FileJobResult pack(const fs::path& source, const fs::path& archive, const Report& report, const Stop& stop) {
  std::error_code ec;
  // The list is made before the temporary file exists, so that file is not packed even when the
  // archive lies within the source.
  const auto items = gather(source, ec);
  if (ec) return failure(kFileJobUnreadable, "cannot read " + source.string());
  if (!archive.parent_path().empty()) fs::create_directories(archive.parent_path(), ec);
  const fs::path temporary = temporary_beside(archive);
  FileJobResult result = write_zip(items, temporary, report, stop);
  if (result.ok()) {
    fs::rename(temporary, archive, ec);
    if (ec) result = failure(kFileJobUnwritable, "cannot write " + archive.string());
  }
  // This also covers a stopped job and a failed rename.
  if (!result.ok()) fs::remove(temporary, ec);
  return result;
}

// ---- the reading process ---------------------------------------------------
//
// `unpack` runs `client-archive unpack ARCHIVE FOLDER MEMORY UNPACKED`,
// which answers on its standard output with records: a kind byte ('p' for
// progress, 'r' for the result), two numbers (entries in all and done, or
// the result code and 0), the length of a text and the text (the entry's
// path, or the error).

namespace {

constexpr const char* kReaderProgram = "client-archive";
// Both ends keep to this: send() cuts a longer text, and receive() takes a longer length as a
// broken stream.
constexpr std::uint32_t kLongestText = 1 << 20;

struct Record {
  char kind = 0;
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::string text;
};

// A pipe may take only part of the data or be interrupted by a signal, so the rest is tried again
// until all is written.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

void send(int fd, char kind, std::int32_t a, std::int32_t b, const std::string& text) {
  const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kLongestText));
  // The head is 1 + 4 + 4 + 4 = 13 bytes: the kind at 0, the numbers at 1 and 5, the length at 9.
  // They are copied one by one, as a struct could have padding, and in the machine's own byte
  // order, since both ends run on the same machine.
  char head[13];
  head[0] = kind;
  std::memcpy(head + 1, &a, 4);
  std::memcpy(head + 5, &b, 4);
  std::memcpy(head + 9, &length, 4);
  if (write_all(fd, head, sizeof head)) write_all(fd, text.data(), length);
}

// Reads exactly `size` bytes, checking `stop` while it waits; false at the
// end of the stream, on an error or on a stop (then `stopped` is set).
bool read_exactly(int fd, char* data, std::size_t size, const Stop& stop, bool& stopped) {
  while (size > 0) {
    pollfd p{fd, POLLIN, 0};
    // The wait is cut into steps of 50 ms so that a stop is noticed while the reader is silent.
    // When the other end closes, poll wakes at once and the read of 0 bytes ends the call.
    const int ready = ::poll(&p, 1, 50);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (ready == 0) {
      if (stop && stop()) {
        stopped = true;
        return false;
      }
      continue;
    }
    const ssize_t got = ::read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<Record> receive(int fd, const Stop& stop, bool& stopped) {
  char head[13];
  if (!read_exactly(fd, head, sizeof head, stop, stopped)) return std::nullopt;
  Record record;
  record.kind = head[0];
  std::uint32_t length = 0;
  std::memcpy(&record.a, head + 1, 4);
  std::memcpy(&record.b, head + 5, 4);
  std::memcpy(&length, head + 9, 4);
  // Checked before the resize, so a garbled length cannot ask for up to 4 GB.
  if (length > kLongestText) return std::nullopt;
  record.text.resize(length);
  if (!read_exactly(fd, record.text.data(), length, stop, stopped)) return std::nullopt;
  return record;
}

// The reader is expected beside the running program. If that path cannot be read, the bare name
// remains, which posix_spawn looks for in the current directory and not along PATH.
fs::path reader_program() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path(kReaderProgram) : self.parent_path() / kReaderProgram;
}

// This process's environment for the reader, where a refused allocation
// gives nothing back rather than ending a sanitized build.
std::vector<std::string> reader_environment() {
  std::vector<std::string> out;
  std::string sanitizer = "ASAN_OPTIONS=allocator_may_return_null=1";
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.rfind("ASAN_OPTIONS=", 0) == 0) {
      // Options already set are kept and the new one is joined with a colon:
      // "ASAN_OPTIONS=detect_leaks=0" becomes
      // "ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1".
      sanitizer = std::string(text) + ":allocator_may_return_null=1";
    } else {
      out.emplace_back(text);
    }
  }
  out.push_back(sanitizer);
  return out;
}

std::optional<std::uint64_t> whole_number(const char* text) {
  // strtoull by itself would skip blanks and take a sign, turning "-1" into the largest number, so
  // the first character must be a digit. Text after the digits and values too large for the type
  // give nothing.
  if (text == nullptr || *text < '0' || *text > '9') return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return value;
}

}  // namespace

// The bound is for memory on top of what the process already holds, because the system's limit
// covers the whole address space. With 5000 pages of 4096 bytes held and 1000000 bytes asked for,
// the limit becomes 20480000 + 1000000 = 21480000.
bool limit_memory(std::uint64_t bytes) {
  // The first number of statm is the address space held, in pages.
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  if (!(statm >> pages)) return false;
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const std::uint64_t held = pages * page;
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0) return false;
  // Compared by subtraction, so that a very large bound turns into no limit instead of wrapping to
  // a small one.
  const std::uint64_t wanted = bytes > RLIM_INFINITY - held ? RLIM_INFINITY : held + bytes;
  // A hard limit below the wanted value is already the tighter one, so the limits are left as they
  // are.
  if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max) return limit.rlim_cur <= wanted;
  limit.rlim_cur = wanted;
  return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

FileJobResult unpack(const fs::path& archive, const fs::path& folder, const Report& report,
                     const Stop& stop, const Limits& limits) {
  std::error_code ec;
  // Asked before the reader starts, as afterwards the folder may be the reader's work.
  const bool existed = fs::exists(fs::symlink_status(folder, ec));
  int pipe_fds[2];
  // Both ends close by themselves when the child starts its program. The copy made on its standard
  // output does not carry that flag, so it is the one end the child keeps.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return failure(kFileJobUnreadable, "cannot start the archive reader");
  const fs::path program = reader_program();
  std::vector<std::string> args = {program.string(),           "unpack", archive.string(), folder.string(),
                                   std::to_string(limits.memory), std::to_string(limits.unpacked)};
  const std::vector<std::string> environment = reader_environment();
  std::vector<char*> argv;
  // argv and envp only point into `args` and `environment`, which must stay unchanged until the
  // spawn.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    return failure(kFileJobUnreadable, "cannot start the archive reader " + program.string());
  }
  std::optional<FileJobResult> result;
  bool stopped = false;
  // This process has closed its own writing end by now, so the stream ends when the reader does,
  // and a reader that dies without a result cannot leave the loop waiting.
  while (auto record = receive(pipe_fds[0], stop, stopped)) {
    if (record->kind == 'p') {
      if (report) report({record->a, record->b, record->text});
    } else if (record->kind == 'r') {
      result = FileJobResult{record->a, record->text};
      break;
    }
  }
  // Killed before the wait below, which would otherwise last until the reader had finished its
  // work.
  if (stopped) ::kill(pid, SIGKILL);
  ::close(pipe_fds[0]);
  int status = 0;
  // The wait collects the child and also makes sure that it writes nothing more before the folder
  // is removed.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (stopped) {
    // A killed reader cannot clean up after itself, so its folder is removed from here.
    if (!existed) fs::remove_all(folder, ec);
    return failure(kFileJobStopped, "stopped");
  }
  // An ok result counts only if the reader also exited with 0. A reported failure is passed on
  // whatever the exit status, and unpack_here has then done its own clearing in the reader.
  if (!result || (result->ok() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))) {
    if (!existed) fs::remove_all(folder, ec);
    return failure(kFileJobBadArchive, "the archive reader ended before it answered (its memory bound is " +
                                           megabytes(limits.memory) + ")");
  }
  return *result;
}

// Runs in the child. The six arguments match the list that unpack() builds, program name included.
// The exit status is 2 for wrong arguments and 0 otherwise, even when unpacking failed, because
// the failure travels in the result record.
int reader_main(int argc, char** argv) {
  if (argc != 6 || std::string_view(argv[1]) != "unpack") {
    std::fprintf(stderr, "usage: %s unpack ARCHIVE FOLDER MEMORY_BYTES DATA_BYTES\n", argv[0]);
    return 2;
  }
  const auto memory = whole_number(argv[4]);
  const auto unpacked = whole_number(argv[5]);
  if (!memory || !unpacked) {
    std::fprintf(stderr, "%s: the bounds are whole numbers of bytes\n", argv[0]);
    return 2;
  }
  const Limits limits{*memory, *unpacked};
  FileJobResult result;
  // Set before the archive is opened, so that all the library allocates for it falls under the
  // bound.
  if (!limit_memory(limits.memory)) {
    result = failure(kFileJobUnreadable, "cannot bound the archive reader's memory");
  } else {
    // No stop is passed, since the parent ends this process with a kill instead.
    result = unpack_here(
        argv[2], argv[3],
        [](const FileJobProgress& progress) {
          send(STDOUT_FILENO, 'p', progress.total, progress.done, progress.current);
        },
        nullptr, limits);
  }
  send(STDOUT_FILENO, 'r', result.code, 0, result.error);
  return 0;
}

}  // namespace host::archive
