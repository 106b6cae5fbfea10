// The progress bindings: the default binding's texts and bar for its
// counters, showing and hiding the one overlay all bindings share, and the
// overlay as the host's control tree holds it.
#include "updater/progress/progress_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "test_state.hpp"

namespace {

using testing_support::TestState;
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

struct ProgressState : TestState {
  ProgressState() {
    start_up();
    run("progress = require 'base.progress'");
  }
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
  for (const char* part : {"\"sprites\"", "\"label\"", "\"progress\""}) {
    EXPECT_NE(tree.find(part), std::string::npos) << part;
  }
}

}  // namespace
