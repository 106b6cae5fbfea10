// The download address rewriters: the internal mirror only inside the
// internal environments, the CDN once per address and state, prefixes kept.
#include "updater/url_rewrite/url_rewrite.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_state.hpp"

namespace {

namespace ur = updater::url_rewrite;
using testing_support::TestState;

// Filled by position, and all members take strings: two swapped lines would still compile. Made-up
// hosts keep the cases independent of the settings of the build.
const ur::Settings kSettings{"192.168.",
                             "alpha-entrance.example",
                             "inner.storage.example",
                             "mirror.example",
                             "-pkg.storage.example",
                             "-pkg.cdn.example",
                             "alpha-pkg.storage.example"};

TEST(UrlRewrite, CandidatesOfEachRewriter) {
  struct Case {
    const char* ip;
    const char* url;
    bool internal;
    // Left empty in the rows that are not internal, where it is not compared.
    const char* mirror;
    const char* cdn;
  };
  const Case cases[] = {
      {"entrance.example", "http://inner.storage.example/a.zip", false, "", "http://inner.storage.example/a.zip"},
      {"192.168.1.5:4000", "http://inner.storage.example/a/inner.storage.example.zip", true,
       "http://mirror.example/a/mirror.example.zip", "http://inner.storage.example/a/inner.storage.example.zip"},
      {"127.0.0.1", "http://other.example/a.zip", true, "http://other.example/a.zip", "http://other.example/a.zip"},
      {"alpha-entrance.example", "http://test-pkg.storage.example/m/3.zip", true,
       "http://test-pkg.storage.example/m/3.zip", "http://test-pkg.cdn.example/m/3.zip"},
      {"entrance.example", "http://formal-pkg.storage.example/x-pkg.storage.example", false, "",
       "http://formal-pkg.cdn.example/x-pkg.storage.example"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ur::internal_entrance(kSettings, c.ip), c.internal) << c.ip;
    // `mirror_url` is not given the entrance, so it cannot decide whether the mirror applies; the
    // caller asks `internal_entrance` first.
    if (c.internal) {
      EXPECT_EQ(ur::mirror_url(kSettings, c.url), c.mirror) << c.url;
    }
    EXPECT_EQ(ur::cdn_url(kSettings, c.url), c.cdn) << c.url;
  }
}

TEST(UrlRewrite, TheCdnRewriterGivesEachAddressItsCdnFormOnce) {
  ur::CdnMemory memory;
  // Starts false, so the first check shows that `rewrite` set it.
  bool fresh = false;
  EXPECT_EQ(memory.rewrite(kSettings, "http://t-pkg.storage.example/a/1.zip", fresh),
            "http://t-pkg.cdn.example/a/1.zip");
  EXPECT_TRUE(fresh);
  // The second request for an address gets it back unchanged, so a repeated download goes to the
  // storage host instead of the CDN.
  EXPECT_EQ(memory.rewrite(kSettings, "http://t-pkg.storage.example/a/1.zip", fresh),
            "http://t-pkg.storage.example/a/1.zip");
  EXPECT_FALSE(fresh);
  // The memory goes by whole address, not by host: another file on the same host still gets its
  // CDN form.
  EXPECT_EQ(memory.rewrite(kSettings, "http://t-pkg.storage.example/a/2.zip", fresh),
            "http://t-pkg.cdn.example/a/2.zip");
  // An address without the storage host is remembered too.
  EXPECT_EQ(memory.rewrite(kSettings, "http://else.example/x", fresh), "http://else.example/x");
  // `fresh` tells that the address was new to the memory, not that it was changed.
  EXPECT_TRUE(fresh);
  memory.rewrite(kSettings, "http://else.example/x", fresh);
  EXPECT_FALSE(fresh);
}

TEST(UrlRewrite, TheModuleListsTheMirrorThenTheCdnRewriterWithTheBuildSettings) {
  // The addresses and expected answers are put together from the build's own settings, so the test
  // holds whatever hosts they name.
  const ur::Settings& built = ur::settings();
  const std::string url = "http://formal" + built.storage_suffix + "/m/1.zip";
  const std::string inner = "http://" + built.internal_bucket_host + "/m/1.zip";
  TestState state(testing_support::Setup{.args = {{"server", "entrance.example"}}});
  state.run("rewriters = require 'update.core.replace_update_url'");
  EXPECT_EQ(state.eval("#rewriters"), "2");
  EXPECT_EQ(state.eval("rewriters[1]('" + inner + "')"), "nil");
  // The entrance the host set decides, not the global a script rewrites.
  state.run("IP = '127.0.0.1'");
  EXPECT_EQ(state.eval("rewriters[1]('" + inner + "')"), "nil");
  // The same rewriter and address as above; the internal entrance alone turns nil into the
  // mirror's address.
  TestState internal(testing_support::Setup{.args = {{"server", "127.0.0.1"}}});
  internal.run("rewriters = require 'update.core.replace_update_url'");
  EXPECT_EQ(internal.eval("rewriters[1]('" + inner + "')"), "http://" + built.internal_mirror_host + "/m/1.zip");
  const std::string cdn = "http://formal" + built.cdn_suffix + "/m/1.zip";
  EXPECT_EQ(state.eval("rewriters[2]('" + url + "')"), cdn);
  EXPECT_EQ(state.eval("rewriters[2]('" + url + "')"), url);
  // Still the last info line after two calls: the repeat did not log its unchanged address.
  EXPECT_EQ(state.lines(host::Level::info).back(), "cdn url after replace: " + cdn);
  // Another state has its own memory.
  auto other = state.another_state();
  // `state` has already used up this address, so a memory shared between states would give the
  // storage address here.
  ASSERT_TRUE(other->run_string("r = require('update.core.replace_update_url')[2]('" + url + "')").ok);
  EXPECT_EQ(testing_support::eval_in(other->lua(), "r"), cdn);
}

}  // namespace
