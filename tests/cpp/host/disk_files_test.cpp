// The headless file service: real files under the host's file root, and the
// codes and flags the host's file library hands to scripts.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/headless/disk_files.hpp"
#include "host/pump.hpp"
#include "temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempRoot;

// Codes are errno values, with 0 for success. Relative paths are resolved against the root, while
// an absolute path is used unchanged.
TEST(DiskFiles, ReadsAndWritesUnderTheRootWithTheHostsCodes) {
  TempRoot root;
  host::Pump pump;
  host::DiskFiles files(root.path, pump);
  EXPECT_EQ(files.write("save/deep/a.txt", "one"), 0);  // folders made on the way
  EXPECT_EQ(files.read("save/deep/a.txt").content, "one");
  EXPECT_EQ(files.read((root.path / "save/deep/a.txt").string()).content, "one");  // absolute as given
  struct Case {
    const char* path;
    int code;
  };
  const Case reads[] = {{"save/deep/a.txt", 0}, {"missing", ENOENT}, {"save", EISDIR}};
  for (const Case& c : reads) EXPECT_EQ(files.read(c.path).code, c.code) << c.path;
  // The explicit length keeps the zero byte inside the path. It has to be refused, because a C
  // call would stop there and open "a" instead.
  EXPECT_EQ(files.read(std::string("a\0b", 3)).code, EINVAL);
  EXPECT_EQ(files.write("save", "x"), EISDIR);
  // Here a.txt is a file standing where the path needs a folder, so the folders on the way can't
  // be made.
  EXPECT_EQ(files.write("save/deep/a.txt/under", "x"), ENOTDIR);
  EXPECT_EQ(files.remove("missing"), ENOENT);
}

// A write cut short, in a child process whose files may not grow past 4 KiB:
// killed by the signal of that limit mid-write (a crash), or told by an
// error (a full disk).
TEST(DiskFiles, AWriteCutShortLeavesTheOldFileWhole) {
  const struct {
    const char* what;
    bool crash;
  } cases[] = {{"killed mid-write", true}, {"failed mid-write", false}};
  for (const auto& c : cases) {
    TempRoot root;
    host::Pump pump;
    host::DiskFiles files(root.path, pump);
    ASSERT_EQ(files.write("save.txt", "old content"), 0);
    // The limits are set after the fork, so they bind the child alone and the parent can still
    // write freely below. The child shares the real folder on disk, which is where the parent
    // looks for the outcome.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The write is 1 << 20 = 1048576 bytes, 256 times the 4096 allowed, so it can't complete.
      // The zero core limit keeps the killed child from dumping a core file.
      const rlimit no_core{0, 0}, small{4096, 4096};
      ::setrlimit(RLIMIT_CORE, &no_core);
      ::setrlimit(RLIMIT_FSIZE, &small);
      // By default SIGXFSZ ends the process. Once it is ignored, the system call that passes the
      // limit fails with EFBIG instead, and write() has to return that code.
      if (!c.crash) std::signal(SIGXFSZ, SIG_IGN);
      // The result travels in the exit status, since a failed expectation in the child would not
      // be counted by the parent. Leaving through _exit skips destructors and exit handlers, so
      // the child's copies of root and of the test framework do no cleanup.
      const int code = files.write("save.txt", std::string(1 << 20, 'x'));
      ::_exit(code == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The folder is checked for leftovers only after a failed write: a killed process gets no
    // chance to tidy up, so there only the old content counts.
    if (c.crash) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << c.what;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": the error is EFBIG";
      EXPECT_EQ(files.list(""), std::vector<std::string>{"save.txt"}) << c.what << ": nothing left beside";
    }
    EXPECT_EQ(files.read("save.txt").content, "old content") << c.what;
    // Whatever the interrupted write left behind must not block the next one.
    EXPECT_EQ(files.write("save.txt", "new"), 0);
    EXPECT_EQ(files.read("save.txt").content, "new");
  }
}

TEST(DiskFiles, AWriteKeepsTheFilesModeAndReplacesALinkRatherThanWritingThroughIt) {
  TempRoot root;
  host::Pump pump;
  host::DiskFiles files(root.path, pump);
  files.write("script.sh", "old");
  fs::permissions(root.path / "script.sh", fs::perms::owner_all);
  files.write("outside.txt", "keep");
  fs::create_symlink(root.path / "outside.txt", root.path / "link.txt");
  EXPECT_EQ(files.write("script.sh", "new"), 0);
  // The mask leaves just the read, write and execute bits for owner, group and others, so the
  // comparison is with 0700 exactly.
  EXPECT_EQ(fs::status(root.path / "script.sh").permissions() & fs::perms::all, fs::perms::owner_all);
  // The link itself gives way to a regular file. Writing through it would have changed
  // outside.txt, which must still read "keep".
  EXPECT_EQ(files.write("link.txt", "new"), 0);
  EXPECT_FALSE(fs::is_symlink(root.path / "link.txt"));
  EXPECT_EQ(files.read("outside.txt").content, "keep");
  EXPECT_EQ(files.read("link.txt").content, "new");
}

TEST(DiskFiles, CopiesRenamesAndRemovesFilesAndFolders) {
  TempRoot root;
  host::Pump pump;
  host::DiskFiles files(root.path, pump);
  files.write("src/a.txt", "a");
  files.write("src/sub/b.txt", "b");
  // copy() gives the source the target's name, so src/sub/b.txt becomes dst/sub/b.txt.
  // copy_to_folder() keeps the source's own name below the target, so src/sub lands in into/sub.
  EXPECT_TRUE(files.copy("src", "dst"));
  EXPECT_EQ(files.read("dst/sub/b.txt").content, "b");
  EXPECT_TRUE(files.copy("src/a.txt", "dst/a.txt"));  // over what is there
  EXPECT_TRUE(files.copy_to_folder("src/sub", "into"));
  EXPECT_EQ(files.read("into/sub/b.txt").content, "b");
  // The parent folder "moved" does not exist yet; rename makes it.
  EXPECT_TRUE(files.rename("dst", "moved/dst"));
  EXPECT_FALSE(files.exist_dir("dst"));
  EXPECT_TRUE(files.exist_file("moved/dst/a.txt"));
  EXPECT_FALSE(files.copy("missing", "x"));
  EXPECT_FALSE(files.rename("missing", "x"));
  // A folder replaces a folder that holds files; a file never replaces one.
  files.write("side/new.txt", "new");
  files.write("installed/old.txt", "old");
  // The target is replaced, not merged: old.txt is gone afterwards.
  EXPECT_TRUE(files.rename("side", "installed"));
  EXPECT_EQ(files.walk_dir("installed"), std::vector<std::string>{"new.txt"});
  EXPECT_FALSE(files.exist_dir("side"));
  EXPECT_FALSE(files.rename("src/a.txt", "installed"));
  EXPECT_TRUE(files.exist_file("installed/new.txt"));
  // The listing also shows that the failed copy and rename to "x" left nothing there, and that
  // "dst" and "side" are gone.
  EXPECT_EQ(files.list("."), (std::vector<std::string>{"installed", "into", "moved", "src"}));
  EXPECT_FALSE(files.copy_to_folder("missing", "x"));
  EXPECT_EQ(files.remove("moved"), 0);
  EXPECT_FALSE(files.exist_dir("moved"));
  EXPECT_TRUE(files.create_dir("made/on/the/way"));
  EXPECT_TRUE(files.create_dir("made"));  // already there
  // An existing folder counts as success, but a file in that place does not.
  EXPECT_FALSE(files.create_dir("src/a.txt"));
}

TEST(DiskFiles, ListsWalksAndDescribes) {
  TempRoot root;
  host::Pump pump;
  host::DiskFiles files(root.path, pump);
  files.write("d/b.txt", "b");
  files.write("d/a/c.txt", "c");
  // Entering this link would add link/c.txt to the walk below.
  fs::create_directory_symlink(root.path / "d" / "a", root.path / "d" / "link");
  EXPECT_EQ(files.list("d"), (std::vector<std::string>{"a", "b.txt", "link"}));
  // Listing a file gives the same empty result as an empty folder, not an error.
  EXPECT_EQ(files.list("d/b.txt"), std::vector<std::string>{});
  // Links to folders are listed, not entered.
  EXPECT_EQ(files.walk_dir("d"), (std::vector<std::string>{"a", "a/c.txt", "b.txt", "link"}));
  EXPECT_EQ(files.attribute_type("d"), "directory");
  EXPECT_EQ(files.attribute_type("d/b.txt"), "file");
  EXPECT_EQ(files.attribute_type("nothing"), "none");
  EXPECT_TRUE(files.file_time("d/b.txt").has_value());
  EXPECT_FALSE(files.file_time("nothing").has_value());
  // The trailing slash is dropped from the root; as paths, "x/" and "x" compare unequal.
  EXPECT_EQ(host::DiskFiles(root.path.string() + "/", pump).root(), root.path);
}

// A private write leaves a file its owner alone may read, made new or
// widened before; a flush answers only when the pump runs.
TEST(DiskFiles, PrivateWritesAndFlushesThatAnswerThroughThePump) {
  TempRoot root;
  host::Pump pump;
  host::DiskFiles files(root.path, pump);
  const auto mode = [&](const char* name) {
    return fs::status(root.path / name).permissions() & fs::perms::all;
  };
  // shared.txt starts with the mode of an ordinary write, so the private write has to narrow an
  // existing file as well as create a new one.
  ASSERT_EQ(files.write("shared.txt", "a"), 0);
  ASSERT_EQ(files.write_private("shared.txt", "b"), 0);
  ASSERT_EQ(files.write_private("User/new.txt", "c"), 0);
  for (const char* name : {"shared.txt", "User/new.txt"}) {
    EXPECT_EQ(mode(name), fs::perms::owner_read | fs::perms::owner_write) << name;
  }
  EXPECT_EQ(files.read("User/new.txt").content, "c");
  ASSERT_EQ(files.write("shared.txt", "d"), 0);  // an ordinary write keeps the mode
  EXPECT_EQ(mode("shared.txt"), fs::perms::owner_read | fs::perms::owner_write);

  // A vector rather than a single int, so that the last check also proves the callback ran exactly
  // once.
  std::vector<int> codes;
  files.flush([&](int code) { codes.push_back(code); });
  EXPECT_TRUE(codes.empty());
  pump.run(16);
  EXPECT_EQ(codes, std::vector<int>{0});
}

}  // namespace

namespace {

TEST(DiskFiles, ImagesAreFoundThroughTheSearchFoldersByTheirRelativePath) {
  testing_support::TempRoot root;
  host::Pump pump;
  host::DiskFiles files(root.path, pump);
  ASSERT_EQ(files.write("Res/appui/ui/image/basic/radius_4.png", "png"), 0);
  ASSERT_EQ(files.write("Res/other/image/basic/radius_4.png", "png"), 0);
  ASSERT_EQ(files.write("Res/other/image/only_here.png", "png"), 0);
  ASSERT_EQ(files.write("image/own.png", "png"), 0);
  // The file exists under Res, but no search folder has been added yet, so the relative path finds
  // nothing.
  EXPECT_EQ(files.find_image("image/basic/radius_4.png"), std::nullopt);
  files.add_image_path("appui", "Res/appui/ui");
  files.add_image_path("other", "Res/other/");
  // Results are relative to the root. Both folders hold radius_4.png and the one under "appui"
  // wins; own.png is found directly below the root. A ".." is refused even where it would lead
  // back to a real file, as in "@other/../other/image/only_here.png". A key does not fall back:
  // "@appui" misses what only "other" has, and "@nokey" misses own.png.
  struct Case {
    const char* path;
    std::optional<std::string> file;
  } cases[] = {
      {"image/basic/radius_4.png", "Res/appui/ui/image/basic/radius_4.png"},
      {"image/only_here.png", "Res/other/image/only_here.png"},
      {"image/own.png", "image/own.png"},
      {"image/missing.png", std::nullopt},
      {"../image/basic/radius_4.png", std::nullopt},
      {"image/../../etc/passwd", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"C:\\image.png", std::nullopt},
      // "@key/...": the folder added under that key alone.
      {"@other/image/basic/radius_4.png", "Res/other/image/basic/radius_4.png"},
      {"@appui/image/only_here.png", std::nullopt},
      {"@nokey/image/own.png", std::nullopt},
      {"@other/../other/image/only_here.png", std::nullopt},
      {"@other/", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(files.find_image(c.path), c.file) << c.path;
  // Had the new folder been added beside the old one, the copy in Res/appui/ui would still be
  // found; instead the search moves on to "other".
  files.add_image_path("appui", "Res/nowhere");  // a key again replaces its folder
  EXPECT_EQ(files.find_image("image/basic/radius_4.png"), "Res/other/image/basic/radius_4.png");
}

}  // namespace
