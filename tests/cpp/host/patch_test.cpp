// The patch applier: a patch made by the bsdiff tool gives the new file,
// hostile and damaged patches are refused without leaving a file, and the
// patch tool answers on the pump.
#include "host/patch/bsdiff_patch.hpp"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/digest.hpp"
#include "host/patch/background_patch_tool.hpp"
#include "pump_until.hpp"
#include "temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::pump_until;
using testing_support::read_file;
using testing_support::TempRoot;

const fs::path kFixtures = fs::path(TEST_FIXTURES_DIR) / "patch";

std::string number(std::int64_t value) {
  std::string out(8, '\0');
  auto magnitude = static_cast<std::uint64_t>(value < 0 ? -value : value);
  for (int i = 0; i < 8; ++i, magnitude >>= 8) out[static_cast<std::size_t>(i)] = static_cast<char>(magnitude & 0xff);
  if (value < 0) out[7] = static_cast<char>(out[7] | 0x80);
  return out;
}

std::string bzip(const std::string& bytes) {
  std::vector<char> out(bytes.size() + bytes.size() / 100 + 600);
  auto size = static_cast<unsigned>(out.size());
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(bytes.data()),
                                     static_cast<unsigned>(bytes.size()), 9, 0, 0),
            BZ_OK);
  return {out.data(), size};
}

struct Step {
  std::int64_t add, copy, seek;
};

// A patch of the format from its parts, with the header's sizes as given
// or, when left at -1, as they are.
std::string make_patch(const std::vector<Step>& steps, const std::string& diff, const std::string& extra,
                       std::int64_t new_size, std::int64_t control_size = -1) {
  std::string controls;
  for (const auto& s : steps) controls += number(s.add) + number(s.copy) + number(s.seek);
  const std::string c = bzip(controls);
  const std::string d = bzip(diff);
  return "BSDIFF40" + number(control_size < 0 ? static_cast<std::int64_t>(c.size()) : control_size) +
         number(static_cast<std::int64_t>(d.size())) + number(new_size) + c + d + bzip(extra);
}

host::FileJobResult apply_to(std::string_view old_bytes, std::string_view patch, std::string& out,
                             std::uint64_t limit = 1u << 20) {
  out.clear();
  return host::patch::apply(
      old_bytes, patch,
      [&](std::string_view piece) {
        out += piece;
        return true;
      },
      nullptr, limit);
}

TEST(Patch, APatchOfTheBsdiffToolGivesTheNewFile) {
  TempRoot root;
  const auto result =
      host::patch::apply_files(kFixtures / "old.bin", kFixtures / "old-new.patch", root.path / "maps/new.bin");
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(read_file(root.path / "maps/new.bin"), read_file(kFixtures / "new.bin"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root.path / "maps"), fs::directory_iterator()), 1)
      << "no temporary file stays";
}

TEST(Patch, OldBytesAreAddedWhereTheyExistAndCountAsZeroOutside) {
  std::string out;
  ASSERT_TRUE(apply_to("abc", make_patch({{3, 0, 0}}, "\x01\x01\x01", "", 3), out).ok());
  EXPECT_EQ(out, "bcd");
  // Seek to 1; add 4 ("bc" and two bytes past the end); copy "XY"; seek
  // back before the start; add 2 there.
  const std::string patch =
      make_patch({{0, 0, 1}, {4, 2, -10}, {2, 0, 0}}, std::string("\0\0zzpq", 6), "XY", 8);
  ASSERT_TRUE(apply_to("abc", patch, out).ok());
  EXPECT_EQ(out, "bczzXYpq");
  ASSERT_TRUE(apply_to("", patch, out).ok()) << "an empty old file reads as 0 throughout";
  EXPECT_EQ(out, std::string("\0\0zzXYpq", 8));
}

TEST(Patch, HostileAndDamagedPatchesAreRefused) {
  const std::string good = make_patch({{3, 1, 0}}, "abc", "d", 4);
  struct Case {
    const char* what;
    std::string patch;
  };
  const Case cases[] = {
      {"not a patch", "BSDIFF39" + good.substr(8)},
      {"a header cut short", good.substr(0, 20)},
      {"blocks larger than the patch", make_patch({{3, 1, 0}}, "abc", "d", 4, 1 << 20)},
      {"a negative size", make_patch({{3, 1, 0}}, "abc", "d", -4)},
      {"a new file beyond the limit", make_patch({{3, 1, 0}}, "abc", "d", (1 << 20) + 1)},
      {"adding past the new file", make_patch({{5, 0, 0}}, "abcde", "", 4)},
      {"copying past the new file", make_patch({{3, 3, 0}}, "abc", "def", 4)},
      {"a negative add", make_patch({{-1, 1, 0}}, "", "d", 4)},
      {"controls that end early", make_patch({{2, 0, 0}}, "ab", "", 4)},
      {"differences that end early", make_patch({{3, 1, 0}}, "ab", "d", 4)},
      {"extra bytes that end early", make_patch({{3, 1, 0}}, "abc", "", 4)},
      {"a seek out of every range", make_patch({{1, 0, INT64_MAX}, {3, 0, 0}}, "abcd", "", 4)},
      {"the extra block cut short", good.substr(0, good.size() - 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    EXPECT_EQ(apply_to("old", c.patch, out).code, host::kFileJobBadArchive);
  }
  std::string out;
  ASSERT_TRUE(apply_to("old", good, out).ok());
  EXPECT_EQ(out, std::string("\xd0\xce\xc7", 3) + "d");
}

TEST(Patch, AFailedApplyLeavesTheFileThatWasThere) {
  TempRoot root;
  root.write("bad.patch", "BSDIFF40 and nothing that fits");
  root.write("new.bin", "before");
  EXPECT_EQ(host::patch::apply_files(kFixtures / "old.bin", root.path / "bad.patch", root.path / "new.bin").code,
            host::kFileJobBadArchive);
  EXPECT_EQ(read_file(root.path / "new.bin"), "before");
  EXPECT_EQ(std::distance(fs::directory_iterator(root.path), fs::directory_iterator()), 2);
  EXPECT_EQ(host::patch::apply_files(root.path / "missing", kFixtures / "old-new.patch", root.path / "x").code,
            host::kFileJobUnreadable);
  EXPECT_EQ(host::patch::apply_files(kFixtures / "old.bin", root.path / "missing", root.path / "x").code,
            host::kFileJobUnreadable);
  EXPECT_FALSE(fs::exists(root.path / "x"));
}

TEST(Patch, TheToolAnswersOnThePump) {
  TempRoot root;
  host::Pump pump;
  fs::copy_file(kFixtures / "old.bin", root.path / "1.zip");
  fs::copy_file(kFixtures / "old-new.patch", root.path / "map-1-2.patch");
  host::BackgroundPatchTool tool(root.path, pump);
  std::vector<int> codes;
  std::vector<std::string> digests;  // taken by the tool, not on the frame loop
  const auto note = [&](host::FileJobResult r) {
    codes.push_back(r.code);
    digests.push_back(r.md5);
  };
  tool.apply("1.zip", "map-1-2.patch", "2.zip", note);
  tool.apply("missing.zip", "map-1-2.patch", "3.zip", note);
  EXPECT_TRUE(codes.empty());
  EXPECT_EQ(tool.active(), 2u);
  ASSERT_TRUE(pump_until(pump, [&] { return tool.active() == 0; }));
  EXPECT_EQ(codes, (std::vector<int>{host::kFileJobOk, host::kFileJobUnreadable}));
  EXPECT_EQ(read_file(root.path / "2.zip"), read_file(kFixtures / "new.bin"));
  EXPECT_EQ(digests, (std::vector<std::string>{*host::md5_file(kFixtures / "new.bin"), ""}));
}

}  // namespace
