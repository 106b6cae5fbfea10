// The host's module-path resolver, as its module loader and the LNI table
// loader use it: a raw path against a parent library gives a library name,
// a folder name unique over every folder of every library, and the
// folder's path inside the library.
#pragma once

#include <string>
#include <string_view>

namespace host {

struct ModuleFolder {
  std::string library;
  std::string unique;  // "<library>:<path>"
  std::string path;    // parts joined by "/", empty for the library's root
};

// `raw` is empty (the parent library's root), a folder path relative to the
// parent library, or "@" and a library name, optionally followed by a
// separator and a folder path inside that library. `separators` are the
// characters that separate folders; empty parts and "." parts are dropped.
ModuleFolder resolve_module_path(std::string_view parent_library, std::string_view raw,
                                 std::string_view separators = "\\/");

}  // namespace host
