// MD5 digests: known values, pieces fed as they arrive, files read in
// blocks, and the check that refuses what has no digest.
#include "host/digest.hpp"

#include <gtest/gtest.h>

#include <string>

#include "temp_root.hpp"

namespace {

using testing_support::TempRoot;

TEST(Digest, KnownValues) {
  struct Case {
    // A std::string, since an input may hold zero bytes: the last case passes its length, 3, where
    // a plain literal would stop at the first zero and repeat the empty case.
    std::string bytes;
    const char* hex;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {std::string("\0\xff\0", 3), "b2b237a1bbd9c57b93b952c24e7936a8"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::md5_hex(c.bytes), c.hex) << c.bytes;
}

// An empty piece leaves the digest unchanged, and hex() also resets the object: without that,
// "abc" would be hashed as a continuation of the sentence.
TEST(Digest, PiecesGiveTheDigestOfTheWholeAndTheObjectStartsOver) {
  host::Md5 md5;
  for (const char* piece : {"The quick ", "", "brown fox jumps", " over the lazy dog"}) md5.update(piece);
  EXPECT_EQ(md5.hex(), "9e107d9d372bb6826bd81d3542a419d6");
  md5.update("abc");
  EXPECT_EQ(md5.hex(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Digest, FileReadInBlocksMatchesTheDigestOfItsBytes) {
  TempRoot root;
  // Larger than one read block, and not a multiple of it.
  std::string big(200 * 1024 + 17, '\0');
  // The cast keeps the low eight bits, so the bytes run 7, 38, 69 and repeat only after 256.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + 7);
  root.write("big.bin", big);
  root.write("empty", "");
  EXPECT_EQ(host::md5_file(root.path / "big.bin"), host::md5_hex(big));
  EXPECT_EQ(host::md5_file(root.path / "empty"), "d41d8cd98f00b204e9800998ecf8427e");
  // An empty file has a digest, so nullopt is kept for a path with no file to read.
  EXPECT_EQ(host::md5_file(root.path / "missing"), std::nullopt);
  EXPECT_EQ(host::md5_file(root.path), std::nullopt);  // a folder
}

TEST(Digest, MatchesOnlyTheFilesOwnDigest) {
  TempRoot root;
  root.write("a", "abc");
  const auto file = root.path / "a";
  struct Case {
    const char* expected;
    bool matches;
  };
  // Hex digits match in either case; one wrong digit, or 31 digits instead of 32, does not.
  const Case cases[] = {
      {"900150983cd24fb0d6963f7d28e17f72", true},
      {"900150983CD24FB0D6963F7D28E17F72", true},
      {"900150983cd24fb0d6963f7d28e17f73", false},
      {"900150983cd24fb0d6963f7d28e17f7", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(host::md5_matches(file, c.expected), c.matches) << c.expected;
  // The digest passed is that of empty input, so a missing file taken for an empty one would match
  // here.
  EXPECT_FALSE(host::md5_matches(root.path / "missing", "d41d8cd98f00b204e9800998ecf8427e"));
}

}  // namespace
