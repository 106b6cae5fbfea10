// The start page: its model and the layouts it is rebuilt in, read from the
// headless control tree, and the clicks that reach its callbacks.
#include "startup/start_page/page_model.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/headless/screen_changes.hpp"
#include "page_reader.hpp"

namespace {

using host::HeadlessControls;
using testing_support::find_below;
using testing_support::number;
using testing_support::Page;
using testing_support::page_root;
using testing_support::rect;
using testing_support::text_at;
using testing_support::with;

// Checks the page model's pure functions without building a page, so a failure here points to the
// arithmetic and not to the control tree.
TEST(StartPageModel, ModesReferencesFontsAndKeys) {
  using namespace startup::page;
  // The boundary case: portrait needs a width strictly below the height, so 800 x 800 is landscape
  // while 799 x 800 is already portrait.
  EXPECT_FALSE(mode_of(800, 800).portrait) << "a square screen is landscape";
  EXPECT_TRUE(mode_of(799, 800).portrait);
  // The long side of the reference size is 940 in both modes, and the mode decides whether it is
  // the width or the height.
  EXPECT_EQ(reference_of(mode_of(800, 800)).width, 940);
  EXPECT_EQ(reference_of(mode_of(414, 940)).height, 940);
  // The size grows with the short side relative to 414 and is then divided by the scale: 20 * 828
  // / 414 is 40, and a scale of 2 leaves 20.
  EXPECT_DOUBLE_EQ(font_size(20, mode_of(1280, 828), 2), 20.0 * 828 / 414 / 2) << "the height in landscape";
  EXPECT_DOUBLE_EQ(font_size(20, mode_of(828, 1280), 1), 40) << "the width in portrait";
  // A scale of 0 must not reach the division. With a width of 414 the factor is 1, so the size
  // stays 14.
  EXPECT_DOUBLE_EQ(font_size(14, mode_of(414, 900), 0), 14) << "a scale of 0 counts as 1";
  EXPECT_EQ(keys().size(), 25u);
  EXPECT_EQ(advisory_text(false).find('\n'), std::string::npos);
  const std::string portrait = advisory_text(true);
  EXPECT_EQ(std::count(portrait.begin(), portrait.end(), '\n'), 1);

  struct Case {
    updater::progress::Counters counters;
    const char* left;
    const char* right;
    double progress;
  };
  // The first row gives 5 * 1048576 bytes as 5.00MB, 512 bytes a second as 0.50KB/S and 3 of 12
  // packages as 0.25. With both the byte total and the package total at 0 the texts stay empty,
  // whatever the speed says. Either total alone brings them back, and a package total of 0 gives
  // progress 0 instead of a division by zero.
  const Case cases[] = {
      {{5 * 1048576.0, 10 * 1048576.0, 512, 3, 12}, "5.00MB / 10.00MB @ 0.50KB/S", "3/12已安装", 0.25},
      {{0, 0, 100, 4, 0}, "", "", 0},
      {{1048576, 1048576, 0, 0, 0}, "1.00MB / 1.00MB @ 0.00KB/S", "0/0已安装", 0},
      {{0, 0, 0, 2, 2}, "0.00MB / 0.00MB @ 0.00KB/S", "2/2已安装", 1},
  };
  for (const auto& c : cases) {
    const auto texts = progress_texts(c.counters);
    EXPECT_EQ(texts.left, c.left);
    EXPECT_EQ(texts.right, c.right);
    EXPECT_DOUBLE_EQ(texts.progress, c.progress);
  }
}

TEST(StartPage, BothLayoutsFromTheSameModel) {
  struct Case {
    const char* name;
    int width, height;
    bool portrait;
  };
  for (const Case& m : {Case{"landscape", 1280, 720, false}, Case{"square", 900, 900, false},
                        Case{"portrait", 720, 1280, true}}) {
    SCOPED_TRACE(m.name);
    Page p(testing_support::app_setup("Windows"), m.width, m.height);
    auto& c = p.c();
    const std::string root = page_root(c);
    ASSERT_FALSE(root.empty());
    const auto* node = c.find(root);
    // This has to be fatal, because the next line takes the first child. The count also fixes that
    // both layouts have the same number of direct children, with the shade first.
    ASSERT_EQ(node->children.size(), 6u);
    const std::string shade = node->children.front();
    EXPECT_EQ(number(c.property(shade, "z_index")), 99);
    const double w = m.width, h = m.height;
    const double ref_w = m.portrait ? 414 : 940, ref_h = m.portrait ? 940 : 414;
    // The global scale is the geometric mean of the two side ratios. For 1280 x 720 that is
    // sqrt(1280 / 940 * 720 / 414), about 1.539, and 720 x 1280 gives the same value with the
    // reference sides swapped.
    EXPECT_NEAR(c.global_scale(), std::sqrt(w / ref_w * h / ref_h), 1e-9);

    const auto logo = rect(c, with(c, "image", "image/ProjectVorn.png"));
    if (m.portrait) EXPECT_NEAR(logo.width, 0.74 * w, 1e-6);
    else EXPECT_NEAR(logo.height, 0.135 * h, 1e-6);
    // Only one side of the logo follows the screen, the width in portrait and the height in
    // landscape. The other comes from this fixed ratio: a width of 532.8 on a 720 wide screen
    // gives a height of about 97.
    EXPECT_NEAR(logo.width / logo.height, 30667.0 / 5583, 1e-6);

    // Portrait uses its own button pictures, so the file name to search for depends on the mode.
    const std::string store_image = m.portrait ? "image/Ferrow_竖屏.png" : "image/Ferrow.png";
    const std::string guest_image = m.portrait ? "image/游客_竖屏.png" : "image/游客.png";
    const auto store = rect(c, with(c, "image", store_image));
    const auto guest = rect(c, with(c, "image", guest_image));
    if (m.portrait) {
      EXPECT_NEAR(store.x, guest.x, 1e-6);
      EXPECT_LT(store.y + store.height, guest.y) << "one above the other";
    } else {
      EXPECT_NEAR(store.y, guest.y, 1e-6);
      EXPECT_LT(store.x + store.width, guest.x) << "side by side";
    }

    const std::string band_text = with(c, "text", "加载中 ...");
    const auto* font = c.property(band_text, "font");
    ASSERT_NE(font, nullptr);
    const auto& fields = std::get<std::shared_ptr<host::ControlTable>>(*font)->fields;
    const double size = number(&fields.at("size"));
    // The stored size is the wanted screen size divided by the global scale. At 1280 x 720 that is
    // 20 / 414 * 720 / 1.539, about 22.6. Portrait takes the width, which is again the short side.
    EXPECT_NEAR(size, 20.0 / 414 * (m.portrait ? w : h) / c.global_scale(), 1e-9);

    // The advisory is found by how it begins, since its line break differs between the modes and a
    // search for the whole text would have to know the layout.
    const std::string advisory = find_below(c, root, [&](const std::string& id) {
      return text_at(c, id, "text").starts_with("抵制不良游戏");
    });
    EXPECT_EQ(text_at(c, advisory, "text").find('\n') != std::string::npos, m.portrait);
  }
}

// One button remains only when Android and a game argument come together. Either condition alone
// keeps both buttons, and the logo goes away with the game argument on both platforms.
TEST(StartPage, StoreOnlyLoginAndTheLogoWithAGame) {
  struct Case {
    const char* platform;
    bool game;
    int buttons;
    bool logo;
  };
  for (const Case& m : {Case{"Android", true, 1, false}, Case{"Windows", true, 2, false},
                        Case{"Android", false, 2, true}}) {
    SCOPED_TRACE(std::string(m.platform) + (m.game ? " with game" : ""));
    std::vector<std::pair<std::string, std::string>> args;
    if (m.game) args.emplace_back("game", "Drovask");
    Page p(testing_support::app_setup(m.platform, args));
    auto& c = p.c();
    // This is the landscape picture's name, so the test relies on the default size of Page giving
    // the landscape layout.
    const std::string store = with(c, "image", "image/Ferrow.png");
    ASSERT_FALSE(store.empty());
    const auto* row = c.find(c.find(store)->parent);
    int buttons = 0;
    for (const auto& id : row->children) buttons += c.find(id)->type == "button";
    EXPECT_EQ(buttons, m.buttons);
    // With two buttons the row has four children, so two of them are not buttons. A lone button
    // must be the row's only child.
    EXPECT_EQ(static_cast<int>(row->children.size()), m.buttons == 1 ? 1 : 4) << "no gaps beside a lone button";
    EXPECT_EQ(with(c, "image", "image/ProjectVorn.png").empty(), !m.logo);
    // The login row has to be shown before it can be clicked, and a frame passes so that the page
    // has taken over the new binding.
    p.t.run("page.SetBind('login_show', true)");
    p.t.driver->frame(16);
    // A click returns the name of the callback it reached, or an empty string when it reached
    // none.
    EXPECT_EQ(p.click(store), "ferrow_click");
  }
}

TEST(StartPage, OnlyFiveControlsTakeClicksAndTheShadeSwallowsThem) {
  Page p(testing_support::app_setup("Windows"));
  auto& c = p.c();
  // The agreement, the login row and the progress band are all shown at once, so that the clicks
  // below really land on them and not on an empty place.
  p.t.run("page.SetBind('login_show', true) page.SetBind('protocol_show', true) page.SetBind('progress_show', true)");
  p.t.driver->frame(16);
  const std::string agreement = with(c, "text", startup::page::kAgreement);
  // The tick box has no text, so it is looked up by its picture among the controls below the
  // agreement text's parent.
  const std::string tick = find_below(c, c.find(agreement)->parent, [&](const std::string& id) {
    return text_at(c, id, "image") == "image/协议选中.png";
  });
  const std::string advisory = find_below(c, page_root(c), [&](const std::string& id) {
    return text_at(c, id, "text").starts_with("抵制不良游戏");
  });
  const std::string store = with(c, "image", "image/Ferrow.png");
  const std::string row = c.find(store)->parent;
  // This label has no text of its own yet and is recognised by its shape: an empty label with a
  // parent, exactly as wide as the page. Another empty label of that width would make the search
  // ambiguous.
  const std::string info = find_below(c, page_root(c), [&](const std::string& id) {
    return c.find(id)->type == "label" && c.find(id)->parent != "" && text_at(c, id, "text").empty() &&
           rect(c, id).width == rect(c, page_root(c)).width;
  });
  // A control that takes no clicks lets them through to the start area behind it, so the start
  // callback is the expected answer for plain text, gaps and pictures.
  EXPECT_EQ(p.click(agreement), "on_start_game") << "the agreement text is no link";
  EXPECT_EQ(p.click(tick), "protocol_click");
  EXPECT_EQ(p.click(advisory), "on_start_game");
  EXPECT_EQ(p.click(info), "on_start_game");
  EXPECT_EQ(p.click(row, 0.01), "on_start_game") << "the row's leading gap";
  EXPECT_EQ(p.click(store), "ferrow_click");
  EXPECT_EQ(p.click(with(c, "image", "image/游客.png")), "guest_click");
  EXPECT_EQ(p.click(with(c, "image", "image/progres_bg.png")), "on_start_game");

  p.t.run("page.SetBind('shade_show', true)");
  // The shade lies on top and has no callback, so clicks end there with an empty result, even on
  // the controls that answered just before.
  for (const auto& id : {agreement, tick, store, advisory}) EXPECT_EQ(p.click(id), "") << id;
  // The shade is removed first. Otherwise the empty result of the next click would prove nothing
  // about the hidden start panel.
  p.t.run("page.SetBind('shade_show', false) page.SetBind('login', false)");
  EXPECT_EQ(p.click(advisory), "") << "no touch area while the start panel is hidden";
  EXPECT_EQ(p.click(tick), "protocol_click") << "the agreement row shows by its own key";
  // The start panel is shown again, so the missing callback is the only reason left for an empty
  // result.
  p.t.run("page.SetBind('login', true) page.SetBind('on_start_game', nil)");
  EXPECT_EQ(p.click(advisory), "") << "no callback: nothing";
}

TEST(StartPage, EveryResolutionChangeRebuildsThePageFromItsModel) {
  Page p(testing_support::app_setup("Windows"));
  auto& c = p.c();
  // Covers the kinds of state a rebuild has to carry over: texts, a number, a key that was set and
  // then removed, and a custom key that no control is checked for.
  p.t.run(R"(
    page.SetBind('click_anywhere_start_text', '点击开始')
    page.SetBind('error_message', '连接成功')
    page.SetBind('progress_left_text', 'left')
    page.SetBind('progress_progress', 0.5)
    page.SetBind('background_image', 'image/a.png')
    page.SetBind('background_image', nil)
    page.SetBind('custom', 7)
  )");
  p.t.driver->frame(16);
  const std::string before = page_root(c);
  struct Size {
    int width, height;
  };
  // The first size keeps the landscape mode and the second changes it, because the rebuild must
  // not depend on a change of mode.
  for (const Size s : {Size{1280, 720}, Size{720, 1280}}) {
    SCOPED_TRACE(s.width);
    // Read again in each round, since the round before has already replaced the page.
    const std::string old = page_root(c);
    host::resize(*p.t.state, p.t.stand_ins, {s.width, s.height});
    p.t.driver->frame(16);
    const std::string now = page_root(c);
    ASSERT_FALSE(now.empty());
    EXPECT_NE(now, old) << "rebuilt also when the mode stays";
    // The old page must be gone from the tree and not merely hidden, or its controls could still
    // be found by the searches below.
    EXPECT_EQ(c.find(old), nullptr);
    EXPECT_FALSE(with(c, "text", "点击开始").empty());
    EXPECT_FALSE(with(c, "text", "连接成功").empty());
    EXPECT_FALSE(with(c, "text", "left").empty());
    const std::string bar = with(c, "image", "image/progress2.png");
    EXPECT_EQ(number(c.property(bar, "progress")), 0.5);
    EXPECT_TRUE(with(c, "image", "image/a.png").empty()) << "a removed key stays removed";
    EXPECT_EQ(p.t.eval("page.GetBind('custom')"), "7");
    EXPECT_EQ(p.t.eval("page.GetBind('background_image') == nil and page.GetBind('never') == nil"), "true");
    EXPECT_EQ(p.click(with(c, "text", "连接成功")), "on_start_game") << "the stored callback on the new page";
  }
  // The loop compares only neighbouring pages. This also rules out that the second rebuild reuses
  // the identifier of the first page.
  EXPECT_NE(before, page_root(c));
}

}  // namespace
