// Archives: zip and 7z unpacked with progress, hostile entries refused
// before anything is written, folders packed into zip and read back, and
// the background jobs answering only on the pump's runs, side by side on
// folders apart.
#include "host/archive/archive_files.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "archive_maker.hpp"
#include "host/archive/background_file_jobs.hpp"
#include "meeting.hpp"
#include "pump_until.hpp"
#include "temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using host::FileJobProgress;
using host::FileJobResult;
using testing_support::pump_until;
using testing_support::read_file;
using testing_support::TempRoot;
using testing_support::Entry;
using testing_support::make_archive;

// Every path below a folder, "/" between the parts, links marked.
std::vector<std::string> tree_of(const fs::path& folder) {
  // The iterator lists a link to a folder but does not descend into it, so what lies behind a link
  // doesn't appear. Sorting is needed because directory iteration has no fixed order; callers
  // therefore write their expected lists in sorted order.
  std::vector<std::string> out;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    std::string name = item.path().lexically_relative(folder).generic_string();
    if (item.is_symlink()) name += " -> " + fs::read_symlink(item.path()).string();
    out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Archive, ZipAnd7zUnpackWithTheirFoldersLinksAndProgress) {
  for (const bool seven : {false, true}) {
    SCOPED_TRACE(seven ? "7z" : "zip");
    TempRoot root;
    const auto file = root.path / (seven ? "pack.7z" : "pack.zip");
    // The entries cover different shapes: a folder with its own entry, a file whose parent
    // `sub/deep` has none and must be made, a link, and a name starting with "./" that has to come
    // out as plain `sub/empty.txt`. The explicit length 3 keeps the leading zero byte, which would
    // otherwise end the string at once.
    make_archive(file, {{"top.txt", "top"},
                        {"sub/", "", AE_IFDIR},
                        {"sub/deep/file.bin", std::string("\0\x01\xff", 3)},
                        {"sub/inner", "", AE_IFLNK, "deep/file.bin"},
                        {"./sub/empty.txt", ""}},
                 seven);
    std::vector<FileJobProgress> seen;
    const auto result = host::archive::unpack(
        file, root.path / "out/a", [&](const FileJobProgress& p) { seen.push_back(p); }, nullptr);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(tree_of(root.path / "out/a"),
              (std::vector<std::string>{"sub", "sub/deep", "sub/deep/file.bin", "sub/empty.txt",
                                        "sub/inner -> deep/file.bin", "top.txt"}));
    EXPECT_EQ(read_file(root.path / "out/a/sub/deep/file.bin"), std::string("\0\x01\xff", 3));
    // Reads through the link. Its target `deep/file.bin` resolves from the link's own folder
    // `sub`, so equal bytes show that the target was kept as written.
    EXPECT_EQ(read_file(root.path / "out/a/sub/inner"), std::string("\0\x01\xff", 3));
    ASSERT_FALSE(seen.empty());
    // The total counts entries of every kind: three files, one folder and one link. The first
    // report comes with 0 done, before any entry is finished, and the last one reaches the total.
    EXPECT_EQ(seen.front().total, 5);
    EXPECT_EQ(seen.front().done, 0);
    EXPECT_EQ(seen.back().done, 5);
  }
}

TEST(Archive, HostileEntriesRefuseTheWholeArchiveBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
  };
  // The first case puts a harmless entry ahead of the bad one, so unpacking entry by entry would
  // already have written `ok.txt`. Climbing is judged over the whole path: `a/b/../../../evil.txt`
  // goes two folders down and three up, ending one above the target, and the link target
  // `sub/../../outside` ends one above in the same way. The last case has two entries that are
  // harmless by name and become a problem only together.
  const Case cases[] = {
      {"climbs with ..", {{"ok.txt", "x"}, {"../evil.txt", "x"}}},
      {"climbs inside the path", {{"a/b/../../../evil.txt", "x"}}},
      {"climbs with a backslash", {{"..\\evil.txt", "x"}}},
      {"absolute", {{"/tmp/evil.txt", "x"}}},
      {"a drive", {{"C:/evil.txt", "x"}}},
      {"a drive without a slash", {{"c:evil.txt", "x"}}},
      {"link climbing out", {{"link", "", AE_IFLNK, "../outside"}}},
      {"link to an absolute path", {{"link", "", AE_IFLNK, "/etc"}}},
      {"link climbing inside its target", {{"link", "", AE_IFLNK, "sub/../../outside"}}},
      {"write through a link of the archive", {{"link", "", AE_IFLNK, "sub"}, {"link/evil.txt", "x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempRoot root;
    root.write("outside/secret", "keep");
    const auto file = root.path / "bad.zip";
    make_archive(file, c.entries);
    // Neither `target` nor `into` exists yet, so the check on `target` below also catches a parent
    // folder made too early.
    const auto result = host::archive::unpack(file, root.path / "target/into", nullptr, nullptr);
    EXPECT_EQ(result.code, host::kFileJobUnsafeEntry) << result.error;
    EXPECT_FALSE(fs::exists(root.path / "target")) << "nothing is made for a refused archive";
    // Lists the whole root rather than the target, so a file that landed beside the target would
    // show up as well.
    EXPECT_EQ(tree_of(root.path), (std::vector<std::string>{"bad.zip", "outside", "outside/secret"}));
    EXPECT_EQ(read_file(root.path / "outside/secret"), "keep");
  }
}

// The archive holds one plain entry with an ordinary name, so nothing in its entry list gives the
// problem away. The refusal has to come from what is on the disk at the moment of writing, where
// `into/escape` leads to `outside`.
TEST(Archive, ALinkAlreadyOnTheDiskIsNotFollowedOut) {
  TempRoot root;
  root.write("outside/secret", "keep");
  fs::create_directories(root.path / "into");
  fs::create_symlink(root.path / "outside", root.path / "into/escape");
  const auto file = root.path / "through.zip";
  make_archive(file, {{"escape/secret", "overwritten"}});
  const auto result = host::archive::unpack(file, root.path / "into", nullptr, nullptr);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(read_file(root.path / "outside/secret"), "keep");
}

TEST(Archive, EmptyMissingAndDamagedArchives) {
  TempRoot root;
  make_archive(root.path / "empty.zip", {});
  root.write("into/kept.txt", "kept");
  // An empty archive is a success that leaves the target as it was: an existing folder keeps its
  // files, and a missing one is not made.
  EXPECT_TRUE(host::archive::unpack(root.path / "empty.zip", root.path / "into", nullptr, nullptr).ok());
  EXPECT_EQ(tree_of(root.path / "into"), std::vector<std::string>{"kept.txt"});
  EXPECT_TRUE(host::archive::unpack(root.path / "empty.zip", root.path / "nothing", nullptr, nullptr).ok());
  EXPECT_FALSE(fs::exists(root.path / "nothing"));

  EXPECT_EQ(host::archive::unpack(root.path / "missing.zip", root.path / "out", nullptr, nullptr).code,
            host::kFileJobUnreadable);
  // This file can be read but has no archive format, which gives a different code from the missing
  // file above. Callers can thus tell a wrong path from wrong content.
  root.write("text.zip", "not an archive at all");
  EXPECT_EQ(host::archive::unpack(root.path / "text.zip", root.path / "out", nullptr, nullptr).code,
            host::kFileJobBadArchive);
  // A whole archive cut short: the entries' data cannot be read to the end.
  make_archive(root.path / "whole.zip", {{"a.txt", std::string(5000, 'a')}, {"b.txt", std::string(5000, 'b')}});
  const std::string whole = read_file(root.path / "whole.zip");
  // Half the bytes also loses the zip's central directory, which sits at the end of the file. The
  // test asks just for a failure here, without fixing which code reports it.
  root.write("cut.zip", whole.substr(0, whole.size() / 2));
  const auto cut = host::archive::unpack(root.path / "cut.zip", root.path / "out", nullptr, nullptr);
  EXPECT_FALSE(cut.ok());
  // The missing, the text and the cut archive were all sent to this same `out`, so one check
  // covers the three failures.
  EXPECT_FALSE(fs::exists(root.path / "out")) << "a folder the job made goes again when it fails";
}

TEST(Archive, AFolderPackedIntoZipReadsBackWithoutItsLinks) {
  TempRoot root;
  root.write("logs/a.log", "first");
  // Long enough to be more than a token file, and compared byte for byte after the round trip.
  root.write("logs/dump/b.dmp", std::string(100000, 'z'));
  // A folder without files must survive the round trip, so it needs an entry of its own in the
  // zip; it can't be inferred from the path of a file.
  fs::create_directories(root.path / "logs/empty");
  fs::create_symlink("a.log", root.path / "logs/link");
  std::vector<FileJobProgress> seen;
  const auto packed = host::archive::pack(root.path / "logs", root.path / "out/logs.zip",
                                          [&](const FileJobProgress& p) { seen.push_back(p); }, nullptr);
  ASSERT_TRUE(packed.ok()) << packed.error;
  // The folder `out` did not exist before, so packing makes the parent of the archive itself.
  EXPECT_EQ(tree_of(root.path / "out"), std::vector<std::string>{"logs.zip"}) << "no temporary file stays";
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().done, seen.back().total);
  ASSERT_TRUE(host::archive::unpack(root.path / "out/logs.zip", root.path / "back", nullptr, nullptr).ok());
  // Paths start below `logs`, so the packed folder's own name is not part of them, and `link` is
  // absent from the list.
  EXPECT_EQ(tree_of(root.path / "back"),
            (std::vector<std::string>{"a.log", "dump", "dump/b.dmp", "empty"}));
  EXPECT_EQ(read_file(root.path / "back/dump/b.dmp"), std::string(100000, 'z'));

  // One file packs under its own name; a missing source leaves no archive.
  ASSERT_TRUE(host::archive::pack(root.path / "logs/a.log", root.path / "one.zip", nullptr, nullptr).ok());
  ASSERT_TRUE(host::archive::unpack(root.path / "one.zip", root.path / "one", nullptr, nullptr).ok());
  EXPECT_EQ(tree_of(root.path / "one"), std::vector<std::string>{"a.log"});
  EXPECT_EQ(host::archive::pack(root.path / "missing", root.path / "none.zip", nullptr, nullptr).code,
            host::kFileJobUnreadable);
  EXPECT_FALSE(fs::exists(root.path / "none.zip"));
}

// Works on the bytes alone, without a target folder. The second argument receives the number of
// entries, and a climbing name gives the same code as it does in `unpack`.
TEST(Archive, ScanChecksAnArchiveInMemory) {
  TempRoot root;
  make_archive(root.path / "good.zip", {{"a/b.txt", "b"}, {"c.txt", "c"}});
  make_archive(root.path / "bad.zip", {{"../x", "x"}});
  int count = 0;
  EXPECT_TRUE(host::archive::scan(read_file(root.path / "good.zip"), count).ok());
  EXPECT_EQ(count, 2);
  EXPECT_EQ(host::archive::scan(read_file(root.path / "bad.zip"), count).code, host::kFileJobUnsafeEntry);
  // Starts with the signature of a zip entry, so a look at the first bytes would accept it; the
  // rest must be parsed to find it broken.
  EXPECT_EQ(host::archive::scan("PK\x03\x04 broken", count).code, host::kFileJobBadArchive);
}

// Archives whose headers claim more memory or whose data holds more than
// they may: refused with the bound named, nothing left behind.
TEST(Archive, ReadingIsHeldToItsMemoryAndDataBounds) {
  TempRoot root;
  make_archive(root.path / "seven.zip", {{"a.txt", "abc"}, {"b.txt", "defg"}});
  const fs::path fixtures = fs::path(TEST_FIXTURES_DIR) / "archive";
  struct Case {
    fs::path archive;
    host::archive::Limits limits;
    const char* error;
  };
  // The two fixtures are refused under the default limits. `seven.zip` declares 3 + 4 = 7 bytes,
  // so a bound of 6 refuses it, while the bound of 7 used after the loop lets it through: the
  // limit itself is still allowed.
  const Case cases[] = {
      {fixtures / "claims-memory.7z", {}, "memory bound"},
      {fixtures / "inflates-past-its-size.zip", {}, "entry unpacks to more than it declares: zeros.bin"},
      {root.path / "seven.zip", {.unpacked = 6}, "the archive declares more data than its bound of 6 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive.filename().string());
    const auto result = host::archive::unpack(c.archive, root.path / "out", nullptr, nullptr, c.limits);
    EXPECT_EQ(result.code, host::kFileJobBadArchive);
    // A substring search, because the full message may say more than the part that matters here.
    // Without this check, a refusal for some other reason with the same code would pass.
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    // The cases share one target folder, so this also makes sure that the next case starts without
    // leftovers.
    EXPECT_FALSE(fs::exists(root.path / "out"));
  }
  // Within its bounds the same archive unpacks.
  EXPECT_TRUE(host::archive::unpack(root.path / "seven.zip", root.path / "out", nullptr, nullptr,
                                    {.unpacked = 7})
                  .ok());
  // Read in memory, the data bound holds too.
  int count = 0;
  const auto scanned = host::archive::scan(read_file(fixtures / "inflates-past-its-size.zip"), count);
  EXPECT_NE(scanned.error.find("entry unpacks to more than it declares"), std::string::npos) << scanned.error;
}

TEST(FileJobs, AnswersRunOnlyOnThePumpProgressBeforeItsCompletionAndAFlushAfterAll) {
  TempRoot root;
  host::Pump pump;
  make_archive(root.path / "one.zip", {{"a.txt", "a"}, {"b.txt", "b"}});
  make_archive(root.path / "bad.zip", {{"../x", "x"}});
  host::BackgroundFileJobs jobs(root.path, pump, 4);
  std::vector<std::string> seen;
  jobs.unzip("one.zip", "out", [&](const FileJobProgress& p) { seen.push_back("progress " + std::to_string(p.done)); },
             [&](FileJobResult r) { seen.push_back("unzip " + std::to_string(r.code)); });
  jobs.unzip("bad.zip", "out2", nullptr, [&](FileJobResult r) { seen.push_back("bad " + std::to_string(r.code)); });
  jobs.zip("out", "again/out.zip", nullptr, [&](FileJobResult r) { seen.push_back("zip " + std::to_string(r.code)); });
  jobs.flush([&](int code) { seen.push_back("flush " + std::to_string(code)); });
  // The pump has not run yet, so an entry here would mean an answer given during a call or
  // straight from a worker thread.
  EXPECT_TRUE(seen.empty()) << "nothing answers from inside the call";
  // The flush counts as a job too: two unzips, one zip and the flush.
  EXPECT_EQ(jobs.active(), 4u);
  ASSERT_TRUE(pump_until(pump, [&] { return jobs.active() == 0; }));
  // A string that was not logged gives `seen.size()`, beyond every real index, so a missing left
  // side makes `EXPECT_LT` fail.
  const auto at = [&](const std::string& what) { return std::find(seen.begin(), seen.end(), what) - seen.begin(); };
  const auto progress = std::find_if(seen.begin(), seen.end(), [](const std::string& s) {
                          // `rfind` with position 0 can match at the very start only, so this is a
                          // prefix test.
                          return s.rfind("progress ", 0) == 0;
                        }) - seen.begin();
  EXPECT_LT(progress, at("unzip 0"));
  // The 3 is the code for the climbing `../x` entry. A failed job still answers before the flush,
  // and the flush itself reports 0 in spite of it.
  EXPECT_LT(at("bad 3"), at("flush 0"));
  EXPECT_LT(at("unzip 0"), at("zip 0")) << "the zip packs the folder the unzip writes";
  EXPECT_EQ(seen.back(), "flush 0") << "a flush waits for the jobs queued before it";
  EXPECT_EQ(read_file(root.path / "out/b.txt"), "b");
  EXPECT_TRUE(fs::is_regular_file(root.path / "again/out.zip"));
}

// Unpacks into folders apart meet inside their unpacking, which one worker
// thread could never do; a third into the first folder starts only once
// the first has ended, though a thread is free for it.
TEST(FileJobs, UnpacksIntoFoldersApartRunAtOnceAndIntoOneFolderInOrder) {
  TempRoot root;
  host::Pump pump;
  make_archive(root.path / "one.zip", {{"a.txt", "1"}});
  make_archive(root.path / "two.zip", {{"b.txt", "2"}});
  make_archive(root.path / "three.zip", {{"a.txt", "3"}});
  testing_support::Meeting apart(2);
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> log;
  std::vector<bool> met;
  bool third_started = false;
  // Wraps the real `unpack` with log entries and is handed to the jobs in its place. It runs on
  // worker threads, so the log and the flags shared with it are touched under `mutex` while jobs
  // are active.
  const auto unpack = [&](const fs::path& from, const fs::path& into, const host::FileJobReport& report,
                          const host::FileJobStop& stop) {
    // Gives names such as `a<-one.zip`, target first, which the order check at the end looks up.
    const std::string name = into.filename().string() + "<-" + from.filename().string();
    {
      std::lock_guard lock(mutex);
      log.push_back("start " + name);
      third_started = third_started || from.filename() == "three.zip";
    }
    changed.notify_all();
    // The meeting is for two, so the third job stays out of it; it would otherwise arrive at a
    // meeting that is already over.
    if (from.filename() != "three.zip") {
      // Called without holding `mutex`. The other job has to take that mutex to log its start
      // before it can arrive, so waiting here with the lock held would keep the two from ever
      // meeting.
      const bool together = apart.arrive();
      std::unique_lock lock(mutex);
      met.push_back(together);
      // Time for a third job that wrongly overtook the first to show.
      if (from.filename() == "one.zip") {
        // The wait lets go of the lock, so a third job that did start could log itself and wake
        // this one. In the right order `three.zip` cannot start yet, so the wait runs its full 300
        // ms.
        changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return third_started; });
      }
    }
    FileJobResult result = host::archive::unpack(from, into, report, stop);
    {
      std::lock_guard lock(mutex);
      log.push_back("end " + name);
    }
    return result;
  };
  // Declared after the mutex, the log and the flags, so it is destroyed before them and its
  // threads don't outlive what they refer to.
  host::BackgroundFileJobs jobs(root.path, pump, 3, unpack);
  std::vector<int> codes;
  for (const auto& [archive, folder] : {std::pair{"one.zip", "a"}, {"two.zip", "b"}, {"three.zip", "a"}}) {
    // `codes` needs no lock, unlike `met`: the completions run inside the pump, on the test's own
    // thread.
    jobs.unzip(archive, folder, nullptr, [&](FileJobResult r) { codes.push_back(r.code); });
  }
  ASSERT_TRUE(pump_until(pump, [&] { return jobs.active() == 0; }));
  EXPECT_EQ(codes, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(met, (std::vector<bool>{true, true})) << "the unpacks into a and b did not run at once";
  const auto at = [&](const std::string& what) { return std::find(log.begin(), log.end(), what) - log.begin(); };
  EXPECT_LT(at("end a<-one.zip"), at("start a<-three.zip"));
  // Both archives write `a.txt` into `a`, so finding the third one's content is a second sign that
  // it ran after the first.
  EXPECT_EQ(read_file(root.path / "a/a.txt"), "3");
  EXPECT_EQ(read_file(root.path / "b/b.txt"), "2");
}

TEST(FileJobs, GoingAwayDropsTheAnswersNotYetRun) {
  TempRoot root;
  host::Pump pump;
  make_archive(root.path / "one.zip", {{"a.txt", "a"}});
  bool called = false;
  {
    host::BackgroundFileJobs jobs(root.path, pump);
    jobs.unzip("one.zip", "out", [&](const FileJobProgress&) { called = true; },
               [&](FileJobResult) { called = true; });
  }
  // Runs the pump after the jobs object has ended, so an answer still queued from it would set
  // `called` now. `called` and `pump` live outside the inner block for this reason.
  pump.run(16);
  EXPECT_FALSE(called);
}

}  // namespace
