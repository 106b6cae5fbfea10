// The host's file service, rooted at the host's file root.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class Files {
 public:
  virtual ~Files() = default;
  // The folder relative paths are resolved under.
  virtual const std::filesystem::path& root() const = 0;
  // The whole content of a file; nothing when it cannot be read.
  virtual std::optional<std::string> read(std::string_view path) const = 0;
};

}  // namespace host
