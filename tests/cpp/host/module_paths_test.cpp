// The module-path resolver: library roots by "@name", folders relative to
// the parent library, folder names unique over libraries.
#include <gtest/gtest.h>

#include "host/module_paths.hpp"

namespace {

TEST(ModulePaths, RawPathsAgainstAParentLibrary) {
  struct Case {
    const char* parent;
    const char* raw;
    const char* library;
    const char* unique;
    const char* path;
  } cases[] = {
      {"main", "", "main", "main:", ""},
      {"main", "units/heroes", "main", "main:units/heroes", "units/heroes"},
      {"main", "/units\\\\heroes/./", "main", "main:units/heroes", "units/heroes"},
      {"main", "@global_default", "global_default", "global_default:", ""},
      {"", "@lib\\sub", "lib", "lib:sub", "sub"},
      {"main", "/@lib", "main", "main:@lib", "@lib"},  // "@" only at the start names a library
  };
  for (const auto& c : cases) {
    const auto folder = host::resolve_module_path(c.parent, c.raw);
    EXPECT_EQ(folder.library, c.library) << c.raw;
    EXPECT_EQ(folder.unique, c.unique) << c.raw;
    EXPECT_EQ(folder.path, c.path) << c.raw;
  }
}

}  // namespace
