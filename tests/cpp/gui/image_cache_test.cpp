// The image cache against a loopback server: file names from the URL's
// digest, hits, misses, failures (a 404, a file that cannot be written),
// one request for concurrent callers of one URL, the image property of
// controls, and a state that ends with a download under way.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "gui/image_cache/image_cache.hpp"
#include "host/digest.hpp"
#include "loopback_server.hpp"
#include "temp_root.hpp"
#include "test_state.hpp"

namespace {

namespace fs = std::filesystem;
namespace cache = framework::image_cache;
using testing_support::LoopbackServer;
using testing_support::TempRoot;
using testing_support::TestState;

TEST(ImageCacheNames, AFileIsNamedByTheWholeUrlsDigestAndItsExtension) {
  struct Case {
    const char* url;
    const char* extension;
  };
  const Case cases[] = {
      {"http://h/a/b/pic.png", ".png"},
      {"https://h/x.v2.JPG", ".JPG"},
      {"http://h/pic", ""},
      {"http://h/pic.png?size=64", ""},  // the query ends the segment
      {"http://h/dir.d/", ""},
      {"http://h/trailing.", ""},
      {"http://h/../../etc/passwd", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cache::extension_of(c.url), c.extension) << c.url;
    EXPECT_EQ(cache::file_name_of(c.url), host::md5_hex(c.url) + c.extension) << c.url;
  }
  // URLs alike in their last segments get files of their own.
  EXPECT_NE(cache::file_name_of("http://a/x/y/p.png"), cache::file_name_of("http://b/x/y/p.png"));
  EXPECT_TRUE(cache::is_image_url("image", "https://h/p.png"));
  EXPECT_FALSE(cache::is_image_url("mask_image", "https://h/p.png"));
  EXPECT_FALSE(cache::is_image_url("image", "res/p.png"));
}

// A loopback server with pictures, and a state whose file root is a fresh
// folder. The server is declared first: the state's HTTP client closes its
// connections before the server stops.
struct CacheState {
  CacheState() {
    server.routes().Get(R"(/pic/(\w+)\.png)", [this](const httplib::Request& request, httplib::Response& response) {
      ++hits;
      if (request.matches[1] == "slow") server.hold();
      response.set_content("picture " + std::string(request.matches[1]), "image/png");
    });
    server.routes().Get("/missing.png", [this](const httplib::Request&, httplib::Response& response) {
      ++hits;
      response.status = 404;
      response.set_content("not here", "text/plain");
    });
    server.start();
    t.start_up();
    t.run(R"(
      cache = require 'Res/script/common/base/ui/image_cache'
      got = {}
      function answer(tag)
        return function(code, path) got[#got + 1] = tag .. ' ' .. code .. ' ' .. tostring(path) end
      end
    )");
  }

  // Runs frames until `done` holds (the server answers on its own thread).
  template <class Done>
  bool frames_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      t.driver->frame(16);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool answers(int n) {
    return frames_until([&] { return t.eval("#got") == std::to_string(n); });
  }

  std::string url(const std::string& path) const { return server.url(path); }
  std::string saved(const std::string& path) const {
    return (root.path / "imagecache" / cache::file_name_of(url(path))).string();
  }
  std::string content(const fs::path& file) const {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string folder() const {
    std::string names;
    if (!fs::exists(root.path / "imagecache")) return names;
    for (const auto& entry : fs::directory_iterator(root.path / "imagecache")) {
      names += (names.empty() ? "" : " ") + entry.path().filename().string();
    }
    return names;
  }

  LoopbackServer server;
  std::atomic<int> hits{0};
  TempRoot root;
  TestState t{testing_support::Setup{.root = root.path}};
};

TEST(ImageCache, ConcurrentGetsOfOneUrlMakeOneRequestAndLaterOnesAnswerAtOnce) {
  CacheState s;
  const std::string url = s.url("/pic/a.png");
  s.t.run("cache.get('" + url + "', answer('first'), 'avatar') cache.get('" + url + "', answer('second'))");
  EXPECT_EQ(s.t.eval("#got"), "0") << "answers come on the frame loop";
  ASSERT_TRUE(s.answers(2));
  const std::string path = s.saved("/pic/a.png");
  EXPECT_EQ(s.t.eval("got[1]"), "first 0 " + path);
  EXPECT_EQ(s.t.eval("got[2]"), "second 0 " + path);
  EXPECT_EQ(s.hits, 1);
  EXPECT_EQ(s.content(path), "picture a");
  EXPECT_EQ(s.folder(), cache::file_name_of(url)) << "no temporary file is left";
  EXPECT_EQ(s.t.eval("cache.get_by_name('avatar')"), path);
  EXPECT_EQ(s.t.lines(host::Level::info).back(), "cache.get 请求url[" + url + "]");
  EXPECT_EQ(s.t.lines(host::Level::debug).back(), "cache.get 成功, url[" + url + "]");

  s.t.run("cache.get('" + url + "', answer('third'), 'again')");
  EXPECT_EQ(s.t.eval("got[3]"), "third 0 " + path);
  EXPECT_EQ(s.t.eval("cache.get_by_name('again')"), path);
  EXPECT_EQ(s.hits, 1);
  EXPECT_EQ(s.t.eval("tostring(cache.get_by_name('nobody'))"), "nil");
}

TEST(ImageCache, FailuresAnswerOneAndCacheNothing) {
  CacheState s;
  const std::string missing = s.url("/missing.png");
  s.t.run("cache.get('" + missing + "', answer('a')) cache.get('" + missing + "', answer('b'))");
  ASSERT_TRUE(s.answers(2));
  EXPECT_EQ(s.t.eval("got[1] .. '; ' .. got[2]"), "a 1 nil; b 1 nil");
  EXPECT_EQ(s.folder(), "") << "a 404 body is not kept";
  const auto warnings = s.t.lines(host::Level::warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "cache.get 失败, url[" + missing + "], code[0] status[404], save_path[" +
                             s.saved("/missing.png") + "]");
  // Nothing was cached: the next get asks again.
  s.t.run("cache.get('" + missing + "', answer('c'))");
  ASSERT_TRUE(s.answers(3));
  EXPECT_EQ(s.hits, 2);

  // A file that cannot be written is a failure, whatever the status.
  fs::remove_all(s.root.path / "imagecache");
  s.root.write("imagecache", "a file where the folder should be");
  s.t.run("cache.get('" + s.url("/pic/b.png") + "', answer('d'))");
  ASSERT_TRUE(s.answers(4));
  EXPECT_EQ(s.t.eval("got[4]"), "d 1 nil");
  // A failing callback leaves the others served.
  s.t.run("cache.get('" + missing + "', function() error('callback failed') end) cache.get('" + missing +
          "', answer('e'))");
  ASSERT_TRUE(s.answers(5));
  EXPECT_EQ(s.t.eval("got[5]"), "e 1 nil");
}

TEST(ImageCache, ABoundImageUrlIsShownOnceDownloaded) {
  CacheState s;
  const std::string url = s.url("/pic/c.png");
  const std::string file = cache::file_name_of(url);
  s.t.run(R"(
    ui = base.ui
    ui.panel = ui.template(function(t) return ui.view({type = 'panel', name = t.name, image = t.image, bind = t.bind}) end, 'plain_panel')
    a, api = ui.create(ui.panel({name = 'a', image = 'old.png', bind = {image = 'pic'}}))
  )");
  s.t.driver->frame(16);
  s.t.controls.clear_record();
  s.t.run("api.pic = '" + url + "'");
  EXPECT_EQ(s.t.eval("a.image"), "old.png") << "the control keeps its image until the download ends";
  EXPECT_TRUE(s.t.controls.writes().empty());
  ASSERT_TRUE(s.frames_until([&] { return !s.t.controls.writes().empty(); }));
  ASSERT_EQ(s.t.controls.writes().size(), 1u);
  EXPECT_EQ(s.t.controls.writes()[0].property, "image");
  EXPECT_EQ(std::get<std::string>(s.t.controls.writes()[0].value), file);
  EXPECT_EQ(s.t.eval("a.image"), file);
  EXPECT_EQ(s.t.lines(host::Level::info).back(),
            "下载图片完成, url [" + url + "], 缓存 [" + file + "].");
  // The host finds the file by its name in the cache folder.
  const auto paths = s.t.files.resource_paths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "imagecache"), paths.end());

  // A template's own URL stays in the record until replaced; a URL seen
  // before is set at once.
  s.t.run("b = ui.create(ui.panel({name = 'b', image = '" + url + "'}))");
  EXPECT_EQ(s.t.eval("b.image"), file);
  const std::string other = s.url("/pic/d.png");
  s.t.run("c = ui.create(ui.panel({name = 'c', image = '" + other + "'}))");
  EXPECT_EQ(s.t.eval("c.image"), other);
  ASSERT_TRUE(s.frames_until([&] { return s.t.eval("c.image") == cache::file_name_of(other); }));
  EXPECT_EQ(s.hits, 2);

  // A failed download leaves the control as it was.
  s.t.run("api.pic = '" + s.url("/missing.png") + "'");
  ASSERT_TRUE(s.frames_until([&] { return s.hits == 3 && s.t.stand_ins.http.active() == 0; }));
  s.t.driver->frame(16);
  EXPECT_EQ(s.t.eval("a.image"), file);
  EXPECT_EQ(s.t.lines(host::Level::warn).back(), "下载图片失败, url [" + s.url("/missing.png") + "]");
}

TEST(ImageCache, ADownloadThatEndsLateDoesNotReplaceTheValueBoundSince) {
  // The value bound while the slow download runs: another URL, or a plain
  // file name. Each case has a server of its own (a released hold stays
  // released).
  for (const bool url : {true, false}) {
    SCOPED_TRACE(url ? "another URL" : "a plain value");
    CacheState s;
    const std::string newer = url ? s.url("/pic/e.png") : "plain.png";
    const std::string shown = url ? cache::file_name_of(newer) : "plain.png";
    s.t.run(R"(
      ui = base.ui
      ui.panel = ui.template(function(t) return ui.view({type = 'panel', name = t.name, image = t.image, bind = t.bind}) end, 'plain_panel')
      late, api = ui.create(ui.panel({name = 'late', bind = {image = 'pic'}}))
    )");
    s.t.driver->frame(16);
    s.t.run("api.pic = '" + s.url("/pic/slow.png") + "'");
    ASSERT_TRUE(s.frames_until([&] { return s.hits == 1; }));
    s.t.run("api.pic = '" + newer + "'");
    ASSERT_TRUE(s.frames_until([&] { return s.t.eval("late.image") == shown; }));
    s.t.controls.clear_record();
    s.server.release();
    ASSERT_TRUE(s.frames_until([&] { return s.t.stand_ins.http.active() == 0; }));
    for (int i = 0; i < 3; ++i) s.t.driver->frame(16);
    EXPECT_EQ(s.t.eval("late.image"), shown);
    EXPECT_TRUE(s.t.controls.writes().empty()) << "the host was not given the late file";
    EXPECT_EQ(s.t.lines(host::Level::info).back(),
              "下载图片完成, url [" + s.url("/pic/slow.png") + "], 缓存 [" +
                  cache::file_name_of(s.url("/pic/slow.png")) + "].");
  }
}

TEST(ImageCache, AStateThatEndsFirstNeverHearsOfItsDownload) {
  CacheState s;
  s.t.run("cache.get('" + s.url("/pic/slow.png") + "', answer('late'))");
  ASSERT_TRUE(s.frames_until([&] { return s.hits == 1; }));
  s.t.driver.reset();
  s.t.state.reset();
  EXPECT_EQ(s.t.stand_ins.http.active(), 0u);
  s.server.release();
  for (int i = 0; i < 5; ++i) s.t.stand_ins.pump.run(16);
}

}  // namespace
