// Bind paths: a first name, then steps of "." name or an index in square
// brackets (a whole number, or a quoted text). `title`, `a.b.c` and
// `list[2].name` are paths; the last gives the keys list, 2, name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace framework::bind {

// A key of a path: a text, or a whole-number index.
using Key = std::variant<std::string, std::int64_t>;
using Keys = std::vector<Key>;

// The keys of `text`, or nothing when it is not a path.
std::optional<Keys> parse_path(std::string_view text);

// Path texts parsed once and kept for the life of the owner.
class PathCache {
 public:
  // The kept keys of `text`; nullptr when it is not a path.
  const Keys* find(std::string_view text);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::optional<Keys>, Hash, std::equal_to<>> paths_;
};

}  // namespace framework::bind
