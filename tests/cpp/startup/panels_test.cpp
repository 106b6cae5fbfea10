// Beside the start page: the reconnect dialog, the notice toast on the
// frame clock, and the page's progress binding.
#include <string>

#include "page_reader.hpp"

namespace {

using testing_support::Page;
using testing_support::with;

constexpr const char* kBox = "image/ConfirmationBox/弹窗背景.png";
constexpr const char* kLeft = "image/ConfirmationBox/灰色按钮.png";
constexpr const char* kRight = "image/ConfirmationBox/蓝色按钮.png";

TEST(ReconnectPanel, EachCallSetsItUpAgainButForTheTextsItLeavesOut) {
  Page p(testing_support::app_setup("Windows"));
  auto& c = p.c();
  p.t.run("dialog = page.CreateAndGetReconnectPanel "
          "function said(what) return function() clicks[#clicks + 1] = what end end");
  EXPECT_EQ(p.t.eval("select('#', dialog(nil, nil, nil, nil, nil, true, true))"), "0");
  p.t.driver->frame(16);
  EXPECT_TRUE(with(c, "image", kBox).empty()) << "a clear call makes no dialog";

  struct Step {
    const char* call;  // the arguments after the callbacks
    const char* texts;  // text, true_text, false_text as the bind reads them
    const char* layer;  // static and colour
  };
  const Step steps[] = {
      {"nil, nil, nil, true, false", "地图加载失败请重试|重 试|返 回", "false rgba(0,0,0,0.7)"},
      {"'重连?', '', nil, false, false", "重连?||返 回", "true rgba(0,0,0,0)"},
      {"nil, nil, '退出', false, nil", "重连?||退出", "true rgba(0,0,0,0)"},
  };
  p.t.run("first_root = nil");
  for (const auto& s : steps) {
    SCOPED_TRACE(s.call);
    p.t.run(std::string("root, bind = dialog(said('yes'), said('no'), ") + s.call + ")");
    p.t.run("first_root = first_root or root");
    EXPECT_EQ(p.t.eval("rawequal(root, first_root) and bind.show and bind.alpha == 1 and bind.translate[1] == 0 "
                       "and bind.translate[2] == 0.4"),
              "true");
    EXPECT_EQ(p.t.eval("bind.text .. '|' .. bind.true_text .. '|' .. bind.false_text"), s.texts);
    EXPECT_EQ(p.t.eval("tostring(bind.static) .. ' ' .. bind.color .. ' ' .. bind.z_index"),
              std::string(s.layer) + " 9999");
  }
  p.t.driver->frame(16);
  EXPECT_EQ(p.click(with(c, "image", kRight)), "yes") << "the last call's callback";
  EXPECT_EQ(p.t.eval("bind.show"), "false");
  p.t.run("dialog(nil, nil, nil, nil, nil, true, false)");
  EXPECT_EQ(p.click(with(c, "image", kLeft)), "");
  EXPECT_EQ(p.t.eval("bind.show"), "false") << "hidden also without a callback";

  // The layer: with the mask a click outside the box reaches nothing, without
  // it the start page beneath.
  const auto box = testing_support::rect(c, with(c, "image", kBox));
  for (const auto& [mask, reached] : {std::pair{"true", ""}, std::pair{"false", "on_start_game"}}) {
    SCOPED_TRACE(mask);
    p.t.run(std::string("dialog(nil, nil, nil, nil, nil, ") + mask + ", false)");
    p.t.driver->frame(16);
    p.input.click(static_cast<int>(box.x + box.width / 2), static_cast<int>(box.y + box.height + 40), 1);
    EXPECT_EQ(p.t.eval("clicked()"), reached);
    EXPECT_EQ(p.t.eval("bind.show"), "true");
  }
  EXPECT_EQ(p.t.eval("select('#', dialog(nil, nil, nil, nil, nil, true, true))"), "0");
  EXPECT_EQ(p.t.eval("bind.show"), "false");
}

TEST(Notice, ShowsForEightHundredMillisecondsAndEarlierTimersStillRun) {
  Page p(testing_support::app_setup("Windows"));
  p.t.run("notice = require 'entrance.notice'");
  p.t.run("notice('连接成功')");
  EXPECT_EQ(p.t.eval("tostring(page.GetBind('error_show')) .. page.GetBind('error_message')"), "true连接成功");
  auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) p.t.driver->frame(100);
  };
  frames(5);  // 500 ms
  p.t.run("notice('断开服务器连接')");
  frames(3);  // 800 ms after the first: its timer hides the label
  EXPECT_EQ(p.t.eval("tostring(page.GetBind('error_show')) .. page.GetBind('error_message')"),
            "false断开服务器连接");
  p.t.run("page.SetBind('error_show', true)");
  frames(6);  // past 800 ms after the second
  EXPECT_EQ(p.t.eval("page.GetBind('error_show')"), "false") << "the second timer writes false again";
}

TEST(PageProgress, CountersShowOnThePageAndAWrappedStatusStillWorks) {
  Page p(testing_support::app_setup("Windows"));
  auto& c = p.c();
  p.t.run(R"(
    pb = page.ProgressBind
    pb:reset()
    page.SetBind('progress_progress', 0.7)
    pb:show(true, 'startup', true)
    shown = tostring(page.GetBind('progress_show')) .. page.GetBind('progress_progress')
    local replaced = pb.set_status
    wrapped = 0
    pb.set_status = function(self, params) wrapped = wrapped + 1 return replaced(self, params) end
    pb:set_status({now_downloaded = 5 * 1048576, total_size = 10 * 1048576, now_speed = 512,
                   installed_count = 3, to_install_count = 12})
  )");
  EXPECT_EQ(p.t.eval("shown"), "true0");
  EXPECT_EQ(p.t.eval("page.GetBind('progress_left_text')"), "5.00MB / 10.00MB @ 0.50KB/S");
  EXPECT_EQ(p.t.eval("page.GetBind('progress_right_text')"), "3/12已安装");
  EXPECT_EQ(p.t.eval("page.GetBind('progress_progress')"), "0.25");
  EXPECT_EQ(p.t.eval("wrapped .. ' ' .. pb._now_downloaded .. ' ' .. pb._to_install_count"), "1 5242880 12");
  p.t.driver->frame(16);
  EXPECT_FALSE(with(c, "text", "5.00MB / 10.00MB @ 0.50KB/S").empty());

  p.t.run("pb:set_status({installed_count = 4, to_install_count = 12})");
  EXPECT_EQ(p.t.eval("page.GetBind('progress_left_text') .. ' ' .. page.GetBind('progress_right_text')"),
            "5.00MB / 10.00MB @ 0.50KB/S 4/12已安装") << "the sizes kept";
  p.t.run("pb:set_status({total_size = 1, to_install_count = 0, installed_count = 0})");
  EXPECT_EQ(p.t.eval("page.GetBind('progress_right_text') .. ' ' .. tostring(page.GetBind('progress_progress') == 0)"),
            "0/0已安装 true");
  p.t.run("pb:reset() pb:display() pb:show(false, '正常hide')");
  EXPECT_EQ(p.t.eval("page.GetBind('progress_left_text') .. page.GetBind('progress_right_text') .. "
                     "tostring(page.GetBind('progress_show'))"),
            "false");
}

}  // namespace
