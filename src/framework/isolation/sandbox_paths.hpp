// The path rules of the game-state sandbox: where a game state's file
// operations land, what they may not name, and which module search paths a
// game state may set.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace framework::isolation {

// The map's user-data folder: the application root, "User/maps", then the
// main map's name, joined with "/".
std::string user_data_folder(const std::filesystem::path& root, std::string_view main_map);

struct Resolved {
  std::string path;   // the path the host's operation is given
  std::string error;  // when not empty, the path is refused with this text
};

// Resolves a path a game state's script gave. Without editor debugging a
// path holding ".." anywhere, or an absolute one, is refused; with it both
// pass (an absolute path unchanged). Anything else lands in the folder.
Resolved resolve_path(std::string_view path, std::string_view folder, bool editor_debug,
                      bool windows);

// Whether the path `relative` below `folder`, followed through the symbolic
// links that exist on the way, reaches a place outside the folder (or a
// link that leads nowhere).
bool leads_out(const std::filesystem::path& folder, std::string_view relative);

// The first piece of a new module search path (split at ";", empty pieces
// dropped) that a game state may not set: one holding ".." or ":", or
// beginning with "/" or "\". Nothing when every piece is fine.
std::optional<std::string> refused_search_piece(std::string_view value);

// `text` with every occurrence of `part` (not empty) replaced by `by`.
std::string replace_all(std::string text, std::string_view part, std::string_view by);

// Replaces each "%s" of `format`, in order, with the next text.
std::string fill(std::string_view format, std::initializer_list<std::string_view> texts);

// The load mode a game state's loading gets: text only, whatever was asked
// ("t" when text was allowed or nothing was said, otherwise "", which loads
// nothing).
std::string text_only_mode(std::optional<std::string_view> mode);

}  // namespace framework::isolation
