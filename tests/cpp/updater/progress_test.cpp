// The progress bindings: the default binding's texts and bar for its
// counters, showing and hiding the one overlay all bindings share, and the
// overlay as the host's control tree holds it: the component library's
// loading icon, a status line in the library theme's fonts and the
// library's slider as a bar.
#include "updater/progress/progress_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "controls/library_test_state.hpp"

namespace {

using testing_support::LibraryState;
namespace up = updater::progress;

TEST(ProgressText, StatusLineAndBarForTheCounters) {
  struct Case {
    up::Counters counters;
    const char* status;
    double bar;
  };
  const double mb = 1024 * 1024;
  const Case cases[] = {
      {{}, "准备下载", 0},
      {{0, 0, 0, 3, 4}, "更新中: 0.00 MB / 0.00 MB, 下载速度: 0.00 KB/s, 安装进度: 3/4", 0.75},
      {{5 * mb, 10 * mb, 1.5 * 1024, 0, 2}, "更新中: 5.00 MB / 10.00 MB, 下载速度: 1.50 KB/s, 安装进度: 0/2", 0},
      {{0, 10 * mb, 0, 0, 0}, "更新中: 0.00 MB / 10.00 MB, 下载速度: 0.00 KB/s, 安装进度: 0/0", 0},
  };
  for (const Case& c : cases) {
    const up::Display shown = up::display(c.counters);
    EXPECT_EQ(shown.status, c.status);
    EXPECT_DOUBLE_EQ(shown.progress, c.bar) << c.status;
  }
}

struct ProgressState : LibraryState {
  ProgressState() { run("progress = require 'base.progress'"); }
};

TEST(ProgressBinding, TheDefaultBindingDrivesTheSharedOverlay) {
  ProgressState state;
  state.run("a = progress.DefaultProgressBind.new(); b = progress.DefaultProgressBind.new()");
  EXPECT_EQ(state.eval("a._total_size .. a._to_install_count .. tostring(a.bind == b.bind)"), "00true");
  EXPECT_EQ(state.eval("require('base.progress') == progress"), "true");

  state.run("a:display()");
  EXPECT_EQ(state.eval("a.bind.status .. ' ' .. a.bind.progress"), "准备下载 0.0");
  state.run("a:set_status({installed_count = 3, to_install_count = 4})");
  EXPECT_EQ(state.eval("a.bind.status .. ' ' .. a.bind.progress"),
            "更新中: 0.00 MB / 0.00 MB, 下载速度: 0.00 KB/s, 安装进度: 3/4 0.75");
  // The later call of either binding wins on the one overlay.
  state.run("b:display()");
  EXPECT_EQ(state.eval("a.bind.status"), "准备下载");

  state.run("a:show(true, 'normal update', true)");
  EXPECT_EQ(state.eval("a.bind.status .. ' ' .. a.bind.progress .. ' ' .. tostring(a.bind.show)"),
            "正在更新 0.0 true");
  EXPECT_EQ(state.eval("a._installed_count"), "3");  // the counters stay
  state.run("a:show(false, '正常hide')");
  EXPECT_EQ(state.eval("tostring(a.bind.show)"), "false");
  const auto infos = state.lines(host::Level::info);
  EXPECT_NE(std::find(infos.begin(), infos.end(), "progress_show show, reason:normal update"), infos.end());
  EXPECT_NE(std::find(infos.begin(), infos.end(), "progress_show hide, reason:正常hide"), infos.end());

  // A member replaced per object is what the others call.
  state.run("seen = 0; a.display = function(self) seen = seen + 1 end; a:set_status({now_speed = 7})");
  EXPECT_EQ(state.eval("seen .. ' ' .. a._now_speed"), "1 7");
}

TEST(ProgressBinding, TheProtocolClassDoesNothingButShow) {
  ProgressState state;
  state.run("p = progress.ProgressBind.new(); p:reset(); p:set_status({total_size = 5}); p:display()");
  EXPECT_EQ(state.eval("tostring(p._total_size)"), "nil");
  state.run("p:show(true, 'x')");
  EXPECT_EQ(state.eval("p.bind.status .. ' ' .. tostring(p.bind.show)"), "正在更新 true");
}

TEST(ProgressBinding, TheOverlayIsOneHiddenControlTree) {
  ProgressState state;
  state.run("package.loaded['base.progress'] = nil; require 'base.progress'");
  state.driver->frame(16);
  const std::string tree = state.controls.dump_json();
  const auto first = tree.find("\"loading_progress\"");
  ASSERT_NE(first, std::string::npos) << tree;
  EXPECT_EQ(tree.find("\"loading_progress\"", first + 1), std::string::npos);
}

// The overlay's controls, found from its root: the loading icon, the status
// line and the slider's parts.
constexpr const char* kOverlayParts = R"(
  bind = progress.DefaultProgressBind.new().bind
  tick()
  for _, control in pairs(ui.map) do
    if control.name == 'loading_progress' then root = control end
  end
  icon = root.child[1]
  column = root.child[2]
  status = column.child[1]
  bar = column.child[2].child[1]
  room = column.child[2].child[2]
)";

TEST(ProgressBinding, TheOverlayIsMadeOfTheLibrarysLoadingIconAndSlider) {
  ProgressState state;
  state.run(kOverlayParts);
  struct Expect {
    const char* control;
    const char* path;
    const char* value;
  };
  const Expect expects[] = {
      {"root", "show", "false"},
      {"root", "static", "true"},
      {"root", "z_index", "15"},
      {"root", "layout.grow_width", "1"},
      {"root", "layout.grow_height", "1"},
      // the loading icon: 64 x 64, its spinner turning, showing until told
      {"icon", "layout.width", "64"},
      {"icon", "layout.height", "64"},
      {"icon", "show", "true"},
      {"icon", "static", "true"},
      {"icon.child[1]", "image", "\"image/loading.png\""},
      {"icon.child[1]", "playing", "true"},
      {"icon.child[1]", "loop", "true"},
      {"column", "layout.direction", "\"col\""},
      {"column", "layout.col_self", "\"end\""},
      // the status line in the default theme's regular size and secondary colour
      {"status", "layout.margin", "10"},
      {"status", "font.align", "\"start\""},
      {"status", "font.size", "14"},
      {"status", "font.color", "\"#7A7A7A\""},
      // the slider as a bar: no handle, empty
      {"bar", "static", "true"},
      {"find(bar, 'slider_handle')", "layout.grow_height", "0"},
      {"find(bar, 'slider_fill')", "layout.grow_width", "0"},
      {"room", "layout.grow_height", "1"},
  };
  for (const Expect& e : expects) {
    EXPECT_EQ(state.read(e.control, e.path), e.value) << e.control << " " << e.path;
  }
  EXPECT_EQ(state.eval("status.type .. ' ' .. icon.child[1].type"), "label sprites");
  // The library is loaded as a whole: its images are found from any map.
  EXPECT_EQ(state.eval("package.loaded['@appui'] ~= nil"), "true");
  const auto image = state.root / "appui/ui/image/loading.png";
  std::filesystem::create_directories(image.parent_path());
  std::ofstream(image) << "png";
  EXPECT_EQ(state.files.find_image("image/loading.png"), std::optional<std::string>("appui/ui/image/loading.png"));
  std::filesystem::remove_all(state.root / "appui");

  state.run(R"(
    b = progress.DefaultProgressBind.new()
    b:show(true, 'x')
    b:set_status({installed_count = 3, to_install_count = 4})
    tick()
  )");
  EXPECT_EQ(state.read("root", "show"), "true");
  EXPECT_EQ(state.read("status", "text"), "\"更新中: 0.00 MB / 0.00 MB, 下载速度: 0.00 KB/s, 安装进度: 3/4\"");
  EXPECT_EQ(state.read("find(bar, 'slider_fill')", "layout.grow_width"), "0.75");
  state.run("bind.loading_icon_show = false tick()");
  EXPECT_EQ(state.read("icon", "show"), "false");
}

TEST(ProgressBinding, TheStatusLineFollowsTheLibrarysTheme) {
  ProgressState state;
  state.run(kOverlayParts);
  state.run(R"(
    light = themes.get_theme('light')
    light.font_size_regular = 20
    light.font_color_secondary = '#123456'
    dark = themes.get_theme('dark')
    collectgarbage() collectgarbage()
    themes.change_theme('light') tick()
  )");
  EXPECT_EQ(state.eval("bind.font_size .. ' ' .. bind.font_color"), "20 #123456");
  EXPECT_EQ(state.read("status", "font.size"), "20");
  EXPECT_EQ(state.read("status", "font.color"), "\"#123456\"");
  state.run("themes.change_theme('dark') tick()");
  EXPECT_EQ(state.eval("bind.font_size .. ' ' .. bind.font_color"),
            state.eval("dark.font_size_regular .. ' ' .. dark.font_color_secondary"));
}

}  // namespace
