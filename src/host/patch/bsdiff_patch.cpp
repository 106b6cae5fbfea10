/*
 * Builds a new file from an old one and a BSDIFF40 patch. The patch holds three bzip2 blocks that
 * are read side by side: controls, differences to add to old bytes, and extra bytes to copy as
 * they are. Output goes to a sink in pieces, so the new file is not held in memory whole. The file
 * version maps the old file, writes to a temporary file and renames it into place after everything
 * has succeeded.
 */
#include "host/patch/bsdiff_patch.hpp"

#include <bzlib.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "host/temporary_file.hpp"

namespace host::patch {

namespace fs = std::filesystem;

namespace {

// The 8-byte magic and three 8-byte sizes: controls, differences and the new file.
constexpr std::size_t kHeader = 32;
// The largest amount decoded and passed to the sink at once, however long a step is.
constexpr std::size_t kPiece = 64 * 1024;

FileJobResult bad(std::string why) { return {kFileJobBadArchive, "bad patch: " + std::move(why)}; }

// An 8-byte sign-and-magnitude little-endian number. The magnitude's top
// bit is the sign, so the range is symmetric and never overflows.
std::int64_t number_at(const unsigned char* p) {
  std::uint64_t magnitude = p[7] & 0x7f;
  // Goes from the high byte down to p[0]. The bytes 05 00 00 00 00 00 00 80 give magnitude 5 with
  // the sign set, so -5.
  for (int i = 6; i >= 0; --i) magnitude = (magnitude << 8) | p[i];
  const auto value = static_cast<std::int64_t>(magnitude);
  return (p[7] & 0x80) ? -value : value;
}

// One bzip2 block of the patch, read in exact amounts.
class Block {
 public:
  explicit Block(std::string_view bytes) {
    made_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK;
    ok_ = made_;
    stream_.next_in = const_cast<char*>(bytes.data());  // the library never writes there
    stream_.avail_in = static_cast<unsigned>(bytes.size());
  }
  ~Block() {
    if (made_) BZ2_bzDecompressEnd(&stream_);
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  // Fills `out` whole; false when the block ends first or is damaged.
  bool read(char* out, std::size_t size) {
    while (size > 0) {
      if (!ok_ || ended_) return false;
      // The library counts output space in an unsigned int, so larger reads are split into steps
      // of at most 1 GiB.
      const auto step = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
      const unsigned in_before = stream_.avail_in;
      stream_.next_out = out;
      stream_.avail_out = step;
      const int status = BZ2_bzDecompress(&stream_);
      const std::size_t got = step - stream_.avail_out;
      out += got;
      size -= got;
      if (status == BZ_STREAM_END) {
        // The end may come together with the last byte asked for; that read still succeeds and the
        // next one fails.
        ended_ = true;
      } else if (status != BZ_OK || (got == 0 && stream_.avail_in == in_before)) {
        ok_ = false;  // damaged, or cut short: no progress either way
      }
    }
    return true;
  }

 private:
  bz_stream stream_{};
  bool made_ = false;  // ended in the destructor, also after a failure
  bool ok_ = false;
  bool ended_ = false;
};

// A read-only view of a whole file; empty for an empty file.
class Mapped {
 public:
  explicit Mapped(const fs::path& file) {
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // An early return leaves ok_ false; the destructor still closes a descriptor that was opened.
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
    size_ = static_cast<std::size_t>(info.st_size);
    // mmap refuses a length of 0, so an empty file is left unmapped and still counts as readable.
    if (size_ > 0) {
      void* at = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
      if (at == MAP_FAILED) return;
      data_ = static_cast<const char*>(at);
    }
    ok_ = true;
  }
  ~Mapped() {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
    if (fd_ >= 0) ::close(fd_);
  }
  Mapped(const Mapped&) = delete;
  Mapped& operator=(const Mapped&) = delete;

  bool ok() const { return ok_; }
  std::string_view bytes() const { return {data_ ? data_ : "", data_ ? size_ : 0}; }

 private:
  int fd_ = -1;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  bool ok_ = false;
};

bool read_whole(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

FileJobResult apply(std::string_view old_bytes, std::string_view patch, const Sink& sink, const Stop& stop,
                    std::uint64_t limit) {
  if (patch.size() < kHeader || patch.substr(0, 8) != "BSDIFF40") return bad("no header");
  const auto* head = reinterpret_cast<const unsigned char*>(patch.data());
  const std::int64_t control_size = number_at(head + 8);
  const std::int64_t diff_size = number_at(head + 16);
  const std::int64_t new_size = number_at(head + 24);
  const auto body = static_cast<std::int64_t>(patch.size() - kHeader);
  // The order matters: once control_size is known to lie within 0 and body, the subtraction cannot
  // go negative. With a body of 100 and controls of 30, differences of 80 are refused because 70
  // remain. The extra block gets whatever is left.
  if (control_size < 0 || diff_size < 0 || new_size < 0 || control_size > body ||
      diff_size > body - control_size) {
    return bad("sizes out of range");
  }
  if (static_cast<std::uint64_t>(new_size) > limit) return bad("the new file is too large");
  const std::string_view rest = patch.substr(kHeader);
  Block controls(rest.substr(0, static_cast<std::size_t>(control_size)));
  Block diff(rest.substr(static_cast<std::size_t>(control_size), static_cast<std::size_t>(diff_size)));
  Block extra(rest.substr(static_cast<std::size_t>(control_size + diff_size)));

  const auto old_size = static_cast<std::int64_t>(old_bytes.size());
  std::string piece(kPiece, '\0');
  std::int64_t old_at = 0;
  std::int64_t new_at = 0;
  while (new_at < new_size) {
    // Asked once per control step, so a long step finishes before a stop takes effect. An empty
    // `stop` means the merge is not interrupted.
    if (stop && stop()) return {kFileJobStopped, "stopped"};
    std::array<unsigned char, 24> triple{};
    if (!controls.read(reinterpret_cast<char*>(triple.data()), triple.size())) return bad("controls end early");
    const std::int64_t add = number_at(triple.data());
    const std::int64_t copy = number_at(triple.data() + 8);
    const std::int64_t seek = number_at(triple.data() + 16);
    // Compares with the room left instead of summing, which could overflow. With 40 bytes left, an
    // add of 30 and a copy of 20 are refused, since 20 exceeds the remaining 10.
    if (add < 0 || copy < 0 || add > new_size - new_at || copy > new_size - new_at - add) {
      return bad("a step leaves the new file");
    }
    // The old position stays within half the range either way, so no sum
    // below overflows; what lies outside the old file reads as 0 anyway.
    constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max() / 2;
    if (add > kFar - old_at || (seek > 0 && old_at + add > kFar - seek) ||
        (seek < 0 && old_at + add < -kFar - seek)) {
      return bad("the old position leaves every file");
    }
    for (std::int64_t left = add; left > 0;) {
      const auto size = static_cast<std::size_t>(std::min<std::int64_t>(left, kPiece));
      if (!diff.read(piece.data(), size)) return bad("differences end early");
      // Old bytes outside the old file count as 0: only the overlap is added.
      const std::int64_t from = std::max<std::int64_t>(old_at, 0);
      // With old_at -3, a piece of 10 and an old file of 5 bytes, i runs from 0 to 4 and changes
      // piece[3] to piece[7]; the other bytes keep their plain differences.
      const std::int64_t to = std::min<std::int64_t>(old_at + static_cast<std::int64_t>(size), old_size);
      for (std::int64_t i = from; i < to; ++i) {
        // The sum is cut back to one byte, so it wraps: 0xF0 plus 0x20 gives 0x10.
        piece[static_cast<std::size_t>(i - old_at)] =
            static_cast<char>(piece[static_cast<std::size_t>(i - old_at)] + old_bytes[static_cast<std::size_t>(i)]);
      }
      if (!sink(std::string_view(piece.data(), size))) return {kFileJobUnwritable, "cannot write the new file"};
      left -= static_cast<std::int64_t>(size);
      old_at += static_cast<std::int64_t>(size);
    }
    new_at += add;
    // Extra bytes do not move the old position.
    for (std::int64_t left = copy; left > 0;) {
      const auto size = static_cast<std::size_t>(std::min<std::int64_t>(left, kPiece));
      if (!extra.read(piece.data(), size)) return bad("extra bytes end early");
      if (!sink(std::string_view(piece.data(), size))) return {kFileJobUnwritable, "cannot write the new file"};
      left -= static_cast<std::int64_t>(size);
    }
    new_at += copy;
    // The seek counts from the end of the added range: from 100, an add of 20 and a seek of -50
    // lead to 70.
    old_at += seek;
  }
  return {};
}

FileJobResult apply_files(const fs::path& old_file, const fs::path& patch_file, const fs::path& new_file,
                          const Stop& stop) {
  // Stays mapped until the function returns. If new_file names the same file, the rename replaces
  // the name while the mapping keeps the old contents.
  const Mapped old_bytes(old_file);
  if (!old_bytes.ok()) return {kFileJobUnreadable, "cannot read " + old_file.string()};
  std::string patch;
  if (!read_whole(patch_file, patch)) return {kFileJobUnreadable, "cannot read " + patch_file.string()};
  std::error_code ec;
  // The error code is not examined because a missing folder makes the open below fail.
  if (!new_file.parent_path().empty()) fs::create_directories(new_file.parent_path(), ec);
  const fs::path temporary = temporary_beside(new_file);
  // O_EXCL makes the open fail if the name already exists, so another file's contents are not
  // overwritten.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return {kFileJobUnwritable, "cannot write " + new_file.string()};
  FileJobResult result = apply(
      old_bytes.bytes(), patch,
      [fd](std::string_view piece) {
        while (!piece.empty()) {
          // write may accept just part of a piece, so the loop goes on with the rest, and retries
          // when a signal interrupts it.
          const ssize_t wrote = ::write(fd, piece.data(), piece.size());
          if (wrote < 0 && errno == EINTR) continue;
          if (wrote <= 0) return false;
          piece.remove_prefix(static_cast<std::size_t>(wrote));
        }
        return true;
      },
      stop);
  // Some write errors show up first at close, so it is checked before the rename. An earlier
  // failure keeps its own result.
  if (::close(fd) != 0 && result.ok()) result = {kFileJobUnwritable, "cannot write " + new_file.string()};
  // The rename swaps the complete file in at one stroke; until then new_file keeps its previous
  // contents.
  if (result.ok() && ::rename(temporary.c_str(), new_file.c_str()) != 0) {
    result = {kFileJobUnwritable, "cannot write " + new_file.string()};
  }
  // Also covers a stopped merge and a failed rename, so no partial file stays behind under the
  // temporary name.
  if (!result.ok()) ::unlink(temporary.c_str());
  return result;
}

}  // namespace host::patch
