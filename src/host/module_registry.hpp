// The native modules a process offers, by module name. Built once before any
// state is made and read-only afterwards, so every state may share it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lua/api.hpp"

namespace host {

class ModuleRegistry {
 public:
  // `opener` is called like a module loader: (name) -> the module's value.
  // It may run again on hot reload, so it must not assume a first run.
  void add(std::string name, lua_CFunction opener);
  // As `add`; the host also loads the module into every state it makes,
  // before anything else runs there, in the order of registration.
  void add_preload(std::string name, lua_CFunction opener);
  lua_CFunction find(std::string_view name) const;
  const std::vector<std::string>& preloads() const { return preloads_; }

  // A library: a script root inside the host's roots ("Res/appui/ui/script/",
  // ending in "/") whose modules load each other by names relative to it
  // ("theme.themes" for "Res/appui/ui/script/theme/themes"). Libraries are
  // searched in the order added.
  void add_library(std::string root);
  const std::vector<std::string>& libraries() const { return libraries_; }

 private:
  std::map<std::string, lua_CFunction, std::less<>> openers_;
  std::vector<std::string> preloads_;
  std::vector<std::string> libraries_;
};

}  // namespace host
