// MD5 digests, as the package service and the image cache give them: 32
// lower-case hexadecimal digits. `Md5` takes the bytes in pieces as they
// arrive (a download, a file read in blocks); `md5_file` reads a file in
// blocks and never holds it whole.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class Md5 {
 public:
  Md5();
  ~Md5();
  Md5(Md5&&) noexcept;
  Md5& operator=(Md5&&) noexcept;
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void update(std::string_view bytes);
  // The digest of everything given so far; the object starts over after.
  std::string hex();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

std::string md5_hex(std::string_view bytes);
// Nothing when the file cannot be read to its end.
std::optional<std::string> md5_file(const std::filesystem::path& path);
// True only when the file's digest equals `expected` (compared without
// regard to letter case). An empty expectation never matches: a file
// without a digest to check is not accepted.
bool md5_matches(const std::filesystem::path& path, std::string_view expected);

}  // namespace host
