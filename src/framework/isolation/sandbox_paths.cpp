/*
 * Judges paths for the sandbox without keeping state between calls. resolve_path looks only at how
 * a path is spelled, while leads_out asks the file system where existing links go, so neither
 * check replaces the other.
 */
#include "framework/isolation/sandbox_paths.hpp"

#include "framework/path/path.hpp"

namespace framework::isolation {

namespace fs = std::filesystem;

namespace {

// Compares whole path parts without touching the disk: target /a/bc against base /a/b gives ../bc,
// which is outside, although the strings share a prefix. An empty result, meaning no relative path
// exists, also counts as outside.
bool within(const fs::path& target, const fs::path& base) {
  const fs::path rel = target.lexically_relative(base);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

std::string user_data_folder(const fs::path& root, std::string_view main_map) {
  return root.generic_string() + "/User/maps/" + std::string(main_map);
}

Resolved resolve_path(std::string_view path, std::string_view folder, bool editor_debug,
                      bool windows) {
  const std::string given(path);
  // Two dots match anywhere, so a name like a..b is refused too.
  if (!editor_debug && given.find("..") != std::string::npos) {
    return {{}, "StateGame中路径[" + given + "]不能使用\"..\""};
  }
  if (path::is_absolute(given, windows)) {
    if (editor_debug) return {given, {}};
    return {{}, "StateGame中必须使用相对路径"};
  }
  return {std::string(folder) + "/" + given, {}};
}

bool leads_out(const fs::path& folder, std::string_view relative) {
  std::error_code ec;
  // Resolved because the link targets below are canonical; a folder itself reached through a link
  // would otherwise not match them.
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) return true;
  fs::path current = folder;
  for (const auto& part : fs::path(relative)) {
    current /= part;
    // This looks at the link itself, so a dangling link still exists here and is refused when
    // canonical fails.
    const auto status = fs::symlink_status(current, ec);
    // Past the last part that exists nothing can lead anywhere.
    if (!fs::exists(status)) return false;
    if (fs::is_symlink(status)) {
      const fs::path target = fs::canonical(current, ec);
      if (ec || !within(target, base)) return true;
    }
  }
  return false;
}

std::optional<std::string> refused_search_piece(std::string_view value) {
  size_t begin = 0;
  while (begin <= value.size()) {
    size_t end = value.find(';', begin);
    if (end == std::string_view::npos) end = value.size();
    const std::string_view piece = value.substr(begin, end - begin);
    if (!piece.empty() &&
        (piece.find("..") != std::string_view::npos || piece.find(':') != std::string_view::npos ||
         piece.front() == '/' || piece.front() == '\\')) {
      return std::string(piece);
    }
    begin = end + 1;
  }
  return std::nullopt;
}

std::string replace_all(std::string text, std::string_view part, std::string_view by) {
  // The search resumes after the inserted text, so replacing a with aa ends instead of matching
  // its own output.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + by.size())) {
    text.replace(at, part.size(), by);
  }
  return text;
}

std::string fill(std::string_view format, std::initializer_list<std::string_view> texts) {
  std::string out;
  auto next = texts.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // Once the texts run out, a further %s is copied unchanged.
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && next != texts.end()) {
      out += *next++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::string text_only_mode(std::optional<std::string_view> mode) {
  // A mode of bt becomes t, while b alone becomes empty.
  if (!mode || mode->find('t') != std::string_view::npos) return "t";
  return "";
}

}  // namespace framework::isolation
