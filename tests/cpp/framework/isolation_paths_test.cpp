// The sandbox's path rules, without a script state.
#include <gtest/gtest.h>

#include "framework/isolation/sandbox_paths.hpp"
#include "framework/path/path.hpp"
#include "temp_root.hpp"

namespace {

namespace iso = framework::isolation;

// The ".." test looks at the text alone, so "a..b.txt" is refused although it climbs nowhere.
// Debug mode switches off both tests. A relative path is joined to the folder with a slash and not
// normalized, which is why "/etc/x" on Windows gives two slashes in a row.
TEST(SandboxPaths, ResolvesIntoTheFolderOrRefuses) {
  const std::string dots = "StateGame中路径[%s]不能使用\"..\"";
  const std::string absolute = "StateGame中必须使用相对路径";
  struct Case {
    const char* path;
    bool debug;
    bool windows;
    std::string expected;  // the resolved path, or the error text
  };
  const Case cases[] = {
      {"save/a.txt", false, true, "/u/save/a.txt"},
      {"", false, false, "/u/"},
      {"../a", false, false, iso::fill(dots, {"../a"})},
      {"../a", true, false, "/u/../a"},
      {"a..b.txt", false, true, iso::fill(dots, {"a..b.txt"})},
      {"/etc/x", false, false, absolute},
      {"/etc/x", true, false, "/etc/x"},
      {"/etc/x", false, true, "/u//etc/x"},  // not absolute on Windows
      {"C:/x", false, true, absolute},
      {"C:/x", true, true, "C:/x"},
      {"C:\\x", false, true, "/u/C:\\x"},
      {"C:/x", false, false, "/u/C:/x"},
      {"/../a", false, false, iso::fill(dots, {"/../a"})},  // ".." is tested first
      {"/../a", true, false, "/../a"},
  };
  for (const Case& c : cases) {
    const auto got = iso::resolve_path(c.path, "/u", c.debug, c.windows);
    EXPECT_EQ(got.error.empty() ? got.path : got.error, c.expected)
        << c.path << " debug " << c.debug << " windows " << c.windows;
    // A result holds an error or a path, never both, so a caller that overlooks the error has no
    // path to use.
    EXPECT_TRUE(got.error.empty() || got.path.empty()) << c.path;
  }
}

// Elsewhere a leading slash decides. On Windows it takes a slash directly after a colon with a
// drive-like name before it, wherever that stands in the text: "a/http:/b" counts, while "C:\x",
// "data/C:" and the letterless "9:/a" do not.
TEST(SandboxPaths, AbsoluteByPlatform) {
  struct Case {
    const char* text;
    bool windows;
    bool expected;
  };
  const Case cases[] = {
      {"", false, false},       {"", true, false},         {"/data", false, true},
      {"/data", true, false},   {"C:/x", true, true},      {"C:\\x", true, false},
      {"C:/x", false, false},   {"a/http:/b", true, true}, {"x9:/a", true, true},
      {"9:/a", true, false},    {"_:/a", true, false},     {"data/C:", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(framework::path::is_absolute(c.text, c.windows), c.expected) << c.text << " " << c.windows;
  }
}

// The value is split at semicolons and the first piece that breaks a rule is returned whole, as
// ".." is in "a;..;/b". Empty pieces are passed over. No platform is given, so slash roots,
// backslash roots and colons are refused everywhere.
TEST(SandboxPaths, SearchPathPieces) {
  struct Case {
    const char* value;
    std::optional<std::string> refused;
  };
  const Case cases[] = {
      {"?.lua;lib/?.lua", std::nullopt},
      {"", std::nullopt},
      {";;a/?.lua;", std::nullopt},
      {"a/?.lua;C:/x/?.lua", "C:/x/?.lua"},
      {"a;/usr/?.lua", "/usr/?.lua"},
      {"a;..;/b", ".."},
      {"x/../?.lua", "x/../?.lua"},
      {"\\\\server\\?.lua", "\\\\server\\?.lua"},
      {"a;b:c", "b:c"},
      {"http://x/?.lua", "http://x/?.lua"},
  };
  for (const Case& c : cases) EXPECT_EQ(iso::refused_search_piece(c.value), c.refused) << c.value;
}

TEST(SandboxPaths, LoadModesAndLogLines) {
  EXPECT_EQ(iso::text_only_mode(std::nullopt), "t");
  EXPECT_EQ(iso::text_only_mode("bt"), "t");
  EXPECT_EQ(iso::text_only_mode("t"), "t");
  // A request for binary only becomes an empty mode, which matches no kind of chunk, so the load
  // is refused instead of being quietly turned into a text load.
  EXPECT_EQ(iso::text_only_mode("b"), "");
  EXPECT_EQ(iso::fill("from[%s], to[%s] code[%s]", {"a", "b", "false"}), "from[a], to[b] code[false]");
  // Each %s takes the next value. Once the values run out, a further %s stays as it is, and a
  // percent sign before another character is plain text.
  EXPECT_EQ(iso::fill("100%[%s]%s", {"x"}), "100%[x]%s");
  EXPECT_EQ(iso::user_data_folder("/app/root", "main"), "/app/root/User/maps/main");
}

// What matters is where a path ends up once its links are followed, not whether it has links:
// "inner" and "relative" are links that stay inside the folder. A path that does not exist yet is
// judged by the part that does.
TEST(SandboxPaths, SymbolicLinksOutOfTheFolderLeadOut) {
  testing_support::TempRoot root;
  namespace fs = std::filesystem;
  const fs::path folder = root.path / "user";
  // These two writes create the folders that the links below are placed in or point to, so they
  // have to come first.
  root.write("user/sub/f.txt", "in");
  root.write("outside/secret.txt", "out");
  fs::create_directory_symlink(root.path / "outside", folder / "out");
  fs::create_directory_symlink(folder / "sub", folder / "inner");
  // The target does not exist, but opening the link for writing would create the file outside, so
  // a test for existing targets alone would let it through.
  fs::create_symlink(root.path / "outside" / "new.txt", folder / "dangling");
  fs::create_symlink(root.path / "outside" / "secret.txt", folder / "secret");
  fs::create_symlink("sub/f.txt", folder / "relative");
  struct Case {
    const char* relative;
    bool out;
  };
  const Case cases[] = {
      {"sub/f.txt", false},  {"new/deeper/file", false}, {".", false},
      {"inner/f.txt", false}, {"relative", false},        {"out", true},
      {"out/secret.txt", true}, {"out/new.txt", true},    {"dangling", true},
      {"secret", true},
  };
  for (const Case& c : cases) EXPECT_EQ(iso::leads_out(folder, c.relative), c.out) << c.relative;

  // The folder itself reached through a link is still the folder.
  fs::create_directory_symlink(folder, root.path / "alias");
  // Both the folder and the path have to be resolved before they are compared. With the folder
  // left as "alias", every path inside it would seem to lead out.
  EXPECT_FALSE(iso::leads_out(root.path / "alias", "inner/f.txt"));
  EXPECT_TRUE(iso::leads_out(root.path / "alias", "out/secret.txt"));
}

}  // namespace
