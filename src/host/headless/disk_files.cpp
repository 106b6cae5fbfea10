/*
 * Carries out file calls on the real disk and reports failures as error numbers, false or empty
 * results. Nearly every path goes through `full`, which joins a relative one to `root_` and
 * refuses a NUL byte. The three kinds of write meet in `write_with`, which fills a temporary file,
 * renames it over the target and notes the folder in `unsynced_folders_`. `flush` later syncs
 * those folders and posts its answer to the pump. Image lookups try the root first, then the
 * folders in the order they were added.
 */
#include "host/headless/disk_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>

#include "host/archive/archive_files.hpp"
#include "host/script_state.hpp"
#include "host/temporary_file.hpp"

namespace host {

namespace fs = std::filesystem;

namespace {

// Recursive copies leave symbolic links out: a copy never brings in what a
// link points at.
constexpr fs::copy_options kCopy = fs::copy_options::recursive |
                                   fs::copy_options::overwrite_existing |
                                   fs::copy_options::skip_symlinks;

// Looks at the link itself, so a link whose target is gone still counts as present and `remove`
// can delete it.
bool present(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Success is judged by what stands there afterwards: a folder that already existed is fine, a file
// in its place is not. A bare name has no parent to make.
bool make_parent(const fs::path& path) {
  std::error_code ec;
  const fs::path parent = path.parent_path();
  if (parent.empty()) return true;
  fs::create_directories(parent, ec);
  return fs::is_directory(parent, ec);
}

// A name beside `file` no other write of this or another process picks.
// Writes all of `content` to the open file and flushes it to the disk;
// 0 or the error number.
int write_all(int fd, std::string_view content) {
  const char* at = content.data();
  size_t left = content.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // The system may take fewer bytes than asked: with 10 left and 4 written, the next round
    // starts 4 further on with 6 left.
    at += n;
    left -= static_cast<size_t>(n);
  }
  // The sync must come before the caller's rename, or a crash could leave the new name on a
  // half-stored file. Empty content skips the loop but is still synced.
  return ::fsync(fd) == 0 ? 0 : errno;
}

}  // namespace

DiskFiles::DiskFiles(const fs::path& root, Pump& pump) : pump_(pump) {
  std::error_code ec;
  fs::path absolute = fs::absolute(root, ec);
  if (ec) absolute = root;
  // Works on the text alone and follows no links: "/a/x/../b/" becomes "/a/b/", and the step below
  // makes it "/a/b". The root "/" stays as it is, having no relative part.
  root_ = absolute.lexically_normal();
  // "/a/b/" and "/a/b" name the same root; keep the form without the slash.
  if (!root_.has_filename() && root_.has_relative_path()) root_ = root_.parent_path();
}

std::optional<fs::path> DiskFiles::full(std::string_view path) const {
  // System calls end a path at the first NUL, so "a\0b" would act on "a".
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  const fs::path given(path);
  // An absolute path is used as given. An empty path gives the root folder itself.
  return given.is_absolute() ? given : root_ / given;
}

ReadResult DiskFiles::read(std::string_view path) const {
  const auto file = full(path);
  if (!file) return {EINVAL, {}};
  std::error_code ec;
  const auto status = fs::status(*file, ec);
  if (!fs::exists(status)) return {ENOENT, {}};
  // Asked before opening, because on Linux a folder can be opened for reading and fails only
  // later. Any failure to open is then answered as EACCES.
  if (fs::is_directory(status)) return {EISDIR, {}};
  std::ifstream in(*file, std::ios::binary);
  if (!in) return {EACCES, {}};
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return {EIO, {}};
  return {0, std::move(content)};
}

int DiskFiles::write(std::string_view path, std::string_view content) {
  return write_with(path, content, std::nullopt);
}

int DiskFiles::write_private(std::string_view path, std::string_view content) {
  // Owner read and write only, set even when the old file had a wider mode; `write` keeps the old
  // mode instead.
  return write_with(path, content, 0600);
}

void DiskFiles::flush(std::function<void(int code)> done) {
  int code = 0;
  for (const auto& folder : unsynced_folders_) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The first error is the one answered, but the remaining folders are still synced.
    const int result = fd < 0 ? errno : (::fsync(fd) == 0 ? 0 : errno);
    if (fd >= 0) ::close(fd);
    // A folder removed since holds nothing left to make durable.
    if (code == 0 && result != ENOENT) code = result;
  }
  unsynced_folders_.clear();
  // `done` runs from the pump and not inside this call, also when there was no folder to sync; the
  // code is then 0.
  pump_.post([done = std::move(done), code] {
    if (done) done(code);
  });
}

int DiskFiles::write_with(std::string_view path, std::string_view content,
                          std::optional<unsigned> mode) {
  const auto file = full(path);
  if (!file) return EINVAL;
  std::error_code ec;
  if (fs::is_directory(*file, ec)) return EISDIR;
  if (!make_parent(*file)) return ENOTDIR;
  // The whole content goes to a file beside the target, which then takes
  // the target's place at once: a write cut short leaves the old file whole.
  // A link at the target is replaced, never written through.
  struct stat old {};
  // `lstat` doesn't follow a link, so a link at the target counts as no old file and its target's
  // mode isn't taken over.
  const bool existed = ::lstat(file->c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // A rename needs write permission on the folder only, so without this check a read-only file
  // would be replaced.
  if (existed && ::access(file->c_str(), W_OK) != 0) return EACCES;
  const fs::path temporary = temporary_beside(*file);
  // A private file is never readable by others, not even before its mode is set.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        mode ? static_cast<mode_t>(*mode) : 0666);
  if (fd < 0) return errno == ENOENT ? ENOTDIR : errno;
  // The umask trims the mode given to `open`: 0666 under umask 022 becomes 0644. A new ordinary
  // file keeps that result; a private file or a replaced one gets its exact mode through `fchmod`.
  const bool set_mode = mode || existed;
  // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644. With neither
  // a mode nor an old file the value goes unused.
  const auto wanted = static_cast<mode_t>(mode ? *mode : old.st_mode & 07777);
  int code = set_mode && ::fchmod(fd, wanted) != 0 ? errno : 0;
  if (code == 0) code = write_all(fd, content);
  // Closing can report a late write error, which must stop the rename; an earlier error is kept.
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code == 0 && ::rename(temporary.c_str(), file->c_str()) != 0) code = errno;
  if (code != 0) ::unlink(temporary.c_str());
  // A set, so ten writes into one folder cost one folder sync at the next flush.
  if (code == 0) unsynced_folders_.insert(file->parent_path());
  return code;
}

int DiskFiles::remove(std::string_view path) {
  const auto target = full(path);
  if (!target) return EINVAL;
  if (!present(*target)) return ENOENT;
  std::error_code ec;
  // Takes a file or a whole tree; a link is removed without touching what it points at.
  fs::remove_all(*target, ec);
  return ec ? ec.value() : 0;
}

bool DiskFiles::copy(std::string_view from, std::string_view to) {
  const auto source = full(from);
  const auto target = full(to);
  if (!source || !target || !present(*source) || !make_parent(*target)) return false;
  std::error_code ec;
  // A folder is merged into an existing target: files of the same name are overwritten, others
  // there stay. A failure midway leaves what was copied so far.
  fs::copy(*source, *target, kCopy, ec);
  return !ec;
}

bool DiskFiles::rename(std::string_view from, std::string_view to) {
  const auto source = full(from);
  const auto target = full(to);
  if (!source || !target || !present(*source) || !make_parent(*target)) return false;
  std::error_code ec;
  // Enough for a free target, a file over a file, or an empty folder in the way; a folder with
  // content makes it fail.
  fs::rename(*source, *target, ec);
  if (!ec) return true;
  // A folder in the way of a folder is replaced: moved aside, the source
  // moved in, then removed; when the move fails it is put back.
  const auto in_way = fs::symlink_status(*target, ec);
  // Both ends must be real folders, not links to folders; otherwise the first failure stands and
  // nothing has moved.
  if (ec || !fs::is_directory(in_way) || !fs::is_directory(fs::symlink_status(*source, ec))) return false;
  const fs::path aside = temporary_beside(*target);
  fs::rename(*target, aside, ec);
  if (ec) return false;
  fs::rename(*source, *target, ec);
  std::error_code ignored;
  if (ec) {
    fs::rename(aside, *target, ignored);
    return false;
  }
  // The source is already in place, so failing to clear the old folder doesn't change the answer.
  fs::remove_all(aside, ignored);
  return true;
}

bool DiskFiles::copy_to_folder(std::string_view source, std::string_view folder) {
  const auto from = full(source);
  const auto into = full(folder);
  if (!from || !into || !present(*from)) return false;
  std::error_code ec;
  fs::create_directories(*into, ec);
  if (!fs::is_directory(*into, ec)) return false;
  fs::path name = from->filename();
  // "maps/a/" has an empty last part, so the name "a" comes from its parent path.
  if (name.empty()) name = from->parent_path().filename();
  // The source keeps its name: "x/a" copied to "y" lands at "y/a", where `copy` would put a
  // folder's content straight into "y".
  fs::copy(*from, *into / name, kCopy, ec);
  return !ec;
}

bool DiskFiles::create_dir(std::string_view path) {
  const auto folder = full(path);
  if (!folder) return false;
  std::error_code ec;
  // An existing folder also answers true, as only the state afterwards counts.
  fs::create_directories(*folder, ec);
  return fs::is_directory(*folder, ec);
}

bool DiskFiles::exist_dir(std::string_view path) const {
  const auto folder = full(path);
  std::error_code ec;
  return folder && fs::is_directory(*folder, ec);
}

bool DiskFiles::exist_file(std::string_view path) const {
  const auto file = full(path);
  std::error_code ec;
  return file && fs::is_regular_file(*file, ec);
}

// Gives bare names of files and folders alike, sorted because the system returns them in no set
// order. A missing folder gives an empty list; an error midway ends it early.
std::vector<std::string> DiskFiles::list(std::string_view path) const {
  std::vector<std::string> names;
  const auto folder = full(path);
  if (!folder) return names;
  std::error_code ec;
  for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> DiskFiles::walk_dir(std::string_view path) const {
  std::vector<std::string> paths;
  const auto folder = full(path);
  if (!folder) return paths;
  std::error_code ec;
  // Links to folders are listed but not entered.
  for (fs::recursive_directory_iterator it(*folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    // Relative to the walked folder, with forward slashes: "a", then "a/b.txt".
    paths.push_back(it->path().lexically_relative(*folder).generic_string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string DiskFiles::attribute_type(std::string_view path) const {
  const auto target = full(path);
  if (!target) return "none";
  std::error_code ec;
  // Follows links: a link to a file is "file", a dangling one "none".
  const auto status = fs::status(*target, ec);
  if (!fs::exists(status)) return "none";
  if (fs::is_regular_file(status)) return "file";
  if (fs::is_directory(status)) return "directory";
  return "other";
}

std::optional<long long> DiskFiles::file_time(std::string_view path) const {
  const auto target = full(path);
  if (!target) return std::nullopt;
  std::error_code ec;
  const auto time = fs::last_write_time(*target, ec);
  if (ec) return std::nullopt;
  // The file clock may count from another epoch, so the time is moved to the system clock before
  // it is cut to whole seconds.
  const auto system = std::chrono::file_clock::to_sys(time);
  return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

int DiskFiles::write_flagged(std::string_view name, std::string_view text) {
  if (!valid_map_name(name)) return EINVAL;
  // Passing through `write` creates the folder on first use and gives the same replace and flush
  // behaviour.
  return write((fs::path(kFlagFolder) / std::string(name)).string(), text);
}

ReadResult DiskFiles::read_flagged(std::string_view name) const {
  if (!valid_map_name(name)) return {EINVAL, {}};
  return read((fs::path(kFlagFolder) / std::string(name)).string());
}

ReadResult DiskFiles::read_cache(std::string_view name) const {
  if (name.find('\0') != std::string_view::npos) return {EINVAL, {}};
  auto entry = archive::read_entry(root_ / kResourceArchive, name, kLargestCacheEntry);
  // Whatever kept the entry from being read is answered as ENOENT.
  if (!entry) return {ENOENT, {}};
  return {0, std::move(*entry)};
}

std::vector<std::string> DiskFiles::archive_entries(std::string_view archive) const {
  const auto file = full(archive);
  if (!archive_copy_ || !file) return {};
  return archive::entry_names(*file).value_or(std::vector<std::string>{});
}

int DiskFiles::copy_archive_entry(std::string_view archive, std::string_view entry, std::string_view target) {
  // Checked before the arguments, so a host without the feature answers ENOSYS even for a bad
  // path.
  if (!archive_copy_) return ENOSYS;
  const auto file = full(archive);
  const auto to = full(target);
  if (!file || !to || entry.find('\0') != std::string_view::npos) return EINVAL;
  const FileJobResult result = archive::copy_entry(*file, entry, *to);
  if (result.ok()) return 0;
  return result.code == kFileJobUnwritable ? EIO : ENOENT;
}

void DiskFiles::add_resource_path(std::string_view path) {
  if (std::find(resource_paths_.begin(), resource_paths_.end(), path) != resource_paths_.end()) return;
  resource_paths_.emplace_back(path);
}

void DiskFiles::add_image_path(std::string_view key, std::string_view folder) {
  for (auto& [known, path] : image_paths_) {
    if (known == key) {
      // A known key keeps its place in the list and only its folder changes; place matters because
      // `find_image` searches in order.
      path = folder;
      return;
    }
  }
  image_paths_.emplace_back(key, folder);
}

std::optional<std::string> DiskFiles::find_image(std::string_view path) const {
  // A plain relative path: no root, drive, backslash or parent step.
  constexpr std::string_view kRefused(":\\\0", 3);
  // The set's length is given as 3 because a plain literal would end at its NUL.
  if (path.empty() || path.front() == '/' || path.find_first_of(kRefused) != std::string_view::npos) {
    return std::nullopt;
  }
  for (const auto& part : fs::path(path)) {
    // Only a whole ".." part is refused; a name such as "a..b" passes.
    if (part == "..") return std::nullopt;
  }
  // "@key/rest": the file `rest` in the folder added under `key` alone.
  if (path.front() == '@') {
    const auto slash = path.find('/');
    if (slash == std::string_view::npos || slash + 1 == path.size()) return std::nullopt;
    // For "@ui/a.png" the slash is at 3, so the key is "ui" and the rest "a.png". "@ui" and "@ui/"
    // were refused above.
    const std::string_view key = path.substr(1, slash - 1);
    for (const auto& [known, folder] : image_paths_) {
      if (known != key) continue;
      std::string candidate = folder;
      if (!candidate.empty() && candidate.back() != '/') candidate += '/';
      candidate += path.substr(slash + 1);
      if (exist_file(candidate)) return candidate;
      // A known key ends the search even if its file is missing; other folders aren't tried.
      return std::nullopt;
    }
    return std::nullopt;
  }
  if (exist_file(path)) return std::string(path);
  for (const auto& [key, folder] : image_paths_) {
    std::string candidate = folder;
    if (!candidate.empty() && candidate.back() != '/') candidate += '/';
    candidate += path;
    // The first match wins. The text returned is the folder as it was added plus the path, so a
    // relative folder stays relative to the root.
    if (exist_file(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace host
