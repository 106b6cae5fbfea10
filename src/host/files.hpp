// The host's file service. Relative paths are resolved under the host's
// application root folder; absolute paths are used as given. Operations
// report failure the way the host's file library hands it to scripts: a
// code (0 for success, otherwise an error number of the operating system)
// or a success flag.
#pragma once

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ReadResult {
  int code = 0;         // 0 when the file was read
  std::string content;  // the whole content when code is 0
};

class Files {
 public:
  virtual ~Files() = default;
  // The host's application root folder, absolute.
  virtual const std::filesystem::path& root() const = 0;

  virtual ReadResult read(std::string_view path) const = 0;
  // Writes the whole content, making the folders on the way. The write is
  // atomic: the content goes to a temporary file beside the target, which
  // is renamed into its place, so a write cut short (a crash, a full disk)
  // leaves the old file whole.
  virtual int write(std::string_view path, std::string_view content) = 0;
  // As `write`, for a file only its owner may read and write (a secret it
  // keeps): the file has those rights alone after the write, made new or
  // not.
  virtual int write_private(std::string_view path, std::string_view content) = 0;
  // Makes the writes so far durable; `done` receives 0 or an error number
  // later, on the frame loop (through the process's pump), never during
  // the call. It may run after the state that asked has ended, so it must
  // not reach into a state it has not checked is still there.
  virtual void flush(std::function<void(int code)> done) = 0;
  // Removes a file, or a folder with everything in it.
  virtual int remove(std::string_view path) = 0;
  // Copies a file, or a folder with everything in it, over what is there.
  virtual bool copy(std::string_view from, std::string_view to) = 0;
  // Moves a file or folder, replacing what is there: a file, or a folder
  // with everything in it when a folder is moved.
  virtual bool rename(std::string_view from, std::string_view to) = 0;
  // Copies a file or folder into the folder, under its own name.
  virtual bool copy_to_folder(std::string_view source, std::string_view folder) = 0;
  // Makes the folder and the folders on the way; true when it exists after.
  virtual bool create_dir(std::string_view path) = 0;

  virtual bool exist_dir(std::string_view path) const = 0;
  virtual bool exist_file(std::string_view path) const = 0;
  // The names in a folder, sorted; empty for anything but a folder.
  virtual std::vector<std::string> list(std::string_view path) const = 0;
  // Every file and folder below a folder, as paths relative to it with "/"
  // between the parts, a folder before what it holds, sorted by name.
  virtual std::vector<std::string> walk_dir(std::string_view path) const = 0;
  // "file", "directory", "other", or "none" when nothing is there.
  virtual std::string attribute_type(std::string_view path) const = 0;
  // The last modification, in seconds since the epoch.
  virtual std::optional<long long> file_time(std::string_view path) const = 0;

  // The flagged store: short texts kept under a plain name (a package's
  // name: no separator, drive colon, ".." or NUL byte), apart from the
  // files. A name that is not plain is refused with EINVAL.
  virtual int write_flagged(std::string_view name, std::string_view text) = 0;
  virtual ReadResult read_flagged(std::string_view name) const = 0;

  // An entry of the installed resource archive, by its name in the archive;
  // ENOENT when there is no archive or no such entry.
  virtual ReadResult read_cache(std::string_view name) const = 0;

  // Archives read by entry (the installed app's "Res.pak" in its folder):
  // whether this host can copy an entry out (an older host cannot, and then
  // lists nothing and copies nothing); the entry names in the archive's
  // order, as the archive rule makes them relative (entries it refuses are
  // left out; nothing for an unreadable archive); and the copy of the file
  // entry with that name to a file, 0 or an error number (ENOENT: no such
  // archive or entry; ENOSYS: no copy on this host).
  virtual bool offers_archive_copy() const { return false; }
  virtual std::vector<std::string> archive_entries(std::string_view /*archive*/) const { return {}; }
  virtual int copy_archive_entry(std::string_view /*archive*/, std::string_view /*entry*/,
                                 std::string_view /*target*/) {
    return ENOSYS;
  }

  // The folders (as given: relative to the root, or absolute) searched, in
  // the order added, for a resource named by its file name alone. Adding a
  // folder already there changes nothing.
  virtual void add_resource_path(std::string_view path) = 0;
  virtual std::vector<std::string> resource_paths() const = 0;

  // Image search paths: a folder (relative to the root) under a key; adding
  // a key again replaces its folder. An image named by a relative path is
  // the first folder's file of that path, folders in the order their keys
  // were first added.
  virtual void add_image_path(std::string_view key, std::string_view folder) = 0;
  // The file (relative to the root) an image path names: the path itself
  // when that is a file, else the first search folder's; nothing when no
  // folder holds it, or for a path that is not a plain relative one. A path
  // "@key/rest" names the file `rest` of the folder added under `key` only.
  virtual std::optional<std::string> find_image(std::string_view path) const = 0;
};

}  // namespace host
