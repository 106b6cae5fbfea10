// base.json over real documents: what it reads agrees with the general JSON
// package, and its own text reads back to the same text.
#include <filesystem>

#include "temp_root.hpp"
#include "test_state.hpp"

namespace {

using testing_support::read_file;
using testing_support::TestState;

// `same(ours, theirs)`: equal values, the package's null standing for absent.
// The package reads every number as a real; this reader keeps whole numbers
// whole, so a large one is compared at the package's precision.
constexpr const char* kCompare = R"(
  local null = json.null
  function same(a, b)
    if b == null then b = nil end
    if math.type(a) == 'integer' and math.type(b) == 'float' then return a + 0.0 == b end
    if type(a) ~= 'table' or type(b) ~= 'table' then return a == b end
    for k, v in pairs(b) do
      if not same(a[k], v) then return false end
    end
    for k in pairs(a) do
      if b[k] == nil then return false end
    end
    return true
  end
)";

TEST(JsonDocuments, ReadLikeTheGeneralPackageAndReadBackTheirOwnText) {
  const std::filesystem::path dir = JSON_DATA_DIR;
  if (!std::filesystem::exists(dir / "twitter.json")) GTEST_SKIP() << "no documents in " << dir;
  TestState state;
  ASSERT_TRUE(state.state->require("Res/script/common/init").ok);
  state.run(kCompare);
  for (const char* name : {"twitter.json", "citm_catalog.json", "canada.json"}) {
    const std::string text = read_file(dir / name);
    ASSERT_FALSE(text.empty()) << name;
    lua::push(state.L(), text);
    lua_setglobal(state.L(), "text");
    state.run("ours = base.json.decode(text)");
    EXPECT_EQ(state.eval("same(ours, json.decode(text))"), "true") << name;
    state.run("written = base.json.encode(ours)");
    EXPECT_EQ(state.eval("base.json.encode(base.json.decode(written)) == written"), "true") << name;
    state.run("ordered = base.json.encode(base.json.decode(text, true))");
    EXPECT_EQ(state.eval("base.json.encode(base.json.decode(ordered, true)) == ordered"), "true")
        << name;
    EXPECT_EQ(state.eval("#ordered == #written"), "true") << name;
  }
}

}  // namespace
