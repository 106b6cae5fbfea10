// The template hooks (font family, sizes from screen fractions that follow
// the resolution) and the global scale.
#include "gui/hook/relative_size.hpp"
#include "gui/scale/scale.hpp"
#include "host/headless/screen_changes.hpp"
#include "test_state.hpp"

namespace {

using testing_support::Setup;
using testing_support::TestState;

// The one global the tests' scripts need at first: they build templates and reach the scale
// through `ui`.
constexpr const char* kTypes = R"(
  ui = base.ui
)";

// A state started on a screen of `size` pixels.
struct HookState : TestState {
  // The screen gets its size before start_up, because the scale is already computed once the
  // constructor returns: 0.9058 for the default 1920x1080. What start-up wrote and logged is
  // cleared last, so that tests count only their own writes and lines; the scale the host was sent
  // stays readable through controls.global_scale().
  explicit HookState(host::Resolution size = {1920, 1080}, Setup setup = {}) : TestState(std::move(setup)) {
    stand_ins.screen.size = size;
    start_up();
    run(kTypes);
    controls.clear_record();
    logs.clear();
  }
};

// The expected values are the width ratio and the height ratio blended as powers: w^(1 - match) *
// h^match. For 1920x1080 against the default, 1920/2340 = 0.8205 and 1080/1080 = 1, whose
// geometric mean at match 0.5 is 0.9058. For 1080x2340 the ratios 0.4615 and 2.1667 cancel out to
// 1.
TEST(GlobalScale, TheScaleOfAResolutionAgainstTheReference) {
  struct Case {
    framework::scale::Reference reference;
    double width, height;
    double scale;
  };
  const Case cases[] = {
      {{}, 2340, 1080, 1},
      {{}, 1920, 1080, 0.9058},
      {{}, 1280, 720, 0.6039},
      {{}, 1080, 2340, 1},
      {{940, 414, 0.5}, 1920, 1080, 2.3083},
      {{2340, 1080, 0}, 1170, 1080, 0.5},    // width only
      {{2340, 1080, 1}, 1170, 540, 0.5},     // height only
      {{2340, 1080, 7}, 2340, 540, 0.5},     // a match above 1 counts as 1
      {{2340, 1080, -3}, 1170, 1080, 0.5},   // below 0 as 0
  };
  for (const auto& c : cases) {
    // The expected numbers are rounded to four decimals, so half a unit of the last one is the
    // tolerance.
    EXPECT_NEAR(framework::scale::global_scale(c.reference, c.width, c.height), c.scale, 5e-5)
        << c.width << "x" << c.height << " against " << c.reference.width << "x" << c.reference.height;
  }
}

// The steps build on each other: the reference stays 940x414 from the first call to the end, and
// the match stays 1 once it is set. Each seen() also empties the list, so every check covers only
// what was announced since the one before.
TEST(GlobalScale, OperationsSendAnnounceAndFollowTheResolution) {
  HookState s;
  s.run(R"(
    scale = ui.auto_scale
    announced = {}
    base.game:event('画面-分辨率缩放变化', function(_, v) announced[#announced + 1] = string.format('%.4f', v) end)
    function seen() local t = table.concat(announced, ' ') announced = {} return t end
  )");
  EXPECT_EQ(s.eval("string.format('%.4f', scale.current_scale())"), "0.9058");
  EXPECT_NEAR(s.controls.global_scale(), 0.9058, 5e-5);

  s.run("scale.set_reference_resolution(940, 414)");
  // 1920/940 = 2.0426 and 1080/414 = 2.6087; the square root of their product is 2.3083.
  EXPECT_EQ(s.eval("seen()"), "2.3083");
  EXPECT_NEAR(s.controls.global_scale(), 2.3083, 5e-5);
  EXPECT_EQ(s.logs.texts(host::Level::info).back().substr(0, 23), "set_global_scale\t2.3083");

  s.run("scale.disable()");
  EXPECT_EQ(s.eval("seen()"), "") << "disabling announces nothing";
  EXPECT_EQ(s.eval("scale.current_scale() == 1"), "true");
  EXPECT_EQ(s.controls.global_scale(), 1);
  host::resize(*s.state, s.stand_ins, {1280, 720});
  EXPECT_EQ(s.eval("seen()"), "") << "resolution changes leave a disabled scale alone";
  EXPECT_EQ(s.controls.global_scale(), 1);
  // Still computed, sent and announced, while current_scale answers 1.
  s.run("scale.set_match_width_or_height(1)");
  // With match 1 only the height counts: 720/414 = 1.7391. The 720 shows that the resize made
  // while the scale was disabled is still taken into account here.
  EXPECT_EQ(s.eval("seen()"), "1.7391");
  EXPECT_EQ(s.eval("scale.current_scale() == 1"), "true");

  s.run("scale.enable()");
  // Enabling announces the scale again, although the value is the one announced last.
  EXPECT_EQ(s.eval("seen()"), "1.7391");
  s.run("scale.set_match_width_or_height()");  // keeps the match
  EXPECT_EQ(s.eval("seen()"), "1.7391");
  host::resize(*s.state, s.stand_ins, {1920, 1080});
  // 1080/414 = 2.6087, so the call without an argument left the match at 1.
  EXPECT_EQ(s.eval("seen()"), "2.6087");
  EXPECT_EQ(s.eval("string.format('%.4f', scale.current_scale())"), "2.6087");
}

TEST(GlobalScale, AZeroOrNaNSizeOrMatchKeepsTheLastGoodScale) {
  HookState s;
  s.run(R"(
    scale = ui.auto_scale
    announced = 0
    base.game:event('画面-分辨率缩放变化', function() announced = announced + 1 end)
  )");
  // Kept unrounded, so that the loop can demand exactly this value after every refused attempt.
  const double good = s.controls.global_scale();
  ASSERT_NEAR(good, 0.9058, 5e-5);
  const char* attempts[] = {
      "base.game:event_notify('画面-分辨率变化', 0, 0)",
      "base.game:event_notify('画面-分辨率变化', 0/0, 1080)",
      "base.game:event_notify('画面-分辨率变化', math.huge, 1080)",
      "scale.set_reference_resolution(0, 1080)",
      "scale.set_reference_resolution(0/0, 0/0)",
  };
  for (const char* attempt : attempts) {
    s.logs.clear();
    s.run(attempt);
    EXPECT_EQ(s.controls.global_scale(), good) << attempt;
    EXPECT_EQ(s.eval("string.format('%.4f', scale.current_scale())"), "0.9058") << attempt;
    EXPECT_EQ(s.eval("announced"), "0") << attempt;
    // One warning for each attempt, naming the scale that is kept; the logs are cleared at the top
    // of the loop for this count.
    const auto warnings = s.logs.texts(host::Level::warn);
    ASSERT_EQ(warnings.size(), 1u) << attempt;
    EXPECT_EQ(warnings[0].substr(0, 32), "set_global_scale: no scale from ") << attempt;
    EXPECT_NE(warnings[0].find(", keeping 0.9058"), std::string::npos) << warnings[0];
  }
  // A NaN match keeps the present match; the scale is computed from it.
  s.run("scale.set_reference_resolution(2340, 1080); announced = 0; scale.set_match_width_or_height(0/0)");
  // The script first puts the reference back to 2340x1080, since the last attempts passed NaN for
  // it, and zeroes the counter only after that call, so the single announcement counted is that of
  // the NaN match.
  EXPECT_NEAR(s.controls.global_scale(), good, 5e-5);
  EXPECT_EQ(s.eval("announced"), "1");
}

// The family comes from the set-up, either the custom_font argument or the platform, and replaces
// even a family the template names, such as 'Serif'.
TEST(TemplateHooks, LabelsAndInputsGetThePlatformsFontFamily) {
  struct Case {
    testing_support::Setup setup;
    const char* family;
  };
  const Case cases[] = {
      {{}, "Microsoft Yahei"},
      {{.args = {{"custom_font", ""}}}, "Custom"},
      {{.info = {.platform = "Wx"}}, "Custom"},
  };
  for (const auto& c : cases) {
    HookState s({1920, 1080}, c.setup);
    s.run(R"(
      input = ui.input({id = 'b'})
      ui.create(ui.panel({name = 'p',
        ui.label({id = 'a', font = {family = 'Serif', size = 20}}),
        input,
        ui.panel({id = 'c'}),
      }))
      map = base.ui_info().ui_map
    )");
    s.driver->frame(16);
    const std::string family = c.family;
    EXPECT_EQ(s.eval("map.a.font.family"), family);
    EXPECT_EQ(s.eval("map.a.font.size"), "20") << "sizes are kept";
    EXPECT_EQ(s.eval("map.b.font.family"), family);
    // `input` is the template and not the control, so this shows that the hook writes into the
    // script's own table.
    EXPECT_EQ(s.eval("input.font.family .. ' ' .. tostring(next(input.font, 'family'))"), family + " nil")
        << "a template without a font gets one holding only the family";
    EXPECT_EQ(s.eval("tostring(map.c.font)"), "nil");
  }
}

TEST(TemplateHooks, ScreenFractionsBecomePixelsThatFollowTheResolution) {
  HookState s({1920, 1080});
  s.run(R"(
    t = ui.panel({name = 'outer', id = 'given', layout = {r_width = 0.5, ratio = {16, 9}},
      ui.panel({name = 'inner', layout = {r_height = 0.25}}),
      ui.panel({name = 'plain', id = 'plain', layout = {width = 10}}),
    })
    ui.create(t)
  )");
  // Counter values are given from the outside in, and only to templates with a screen fraction:
  // 'plain' has none and keeps its id.
  EXPECT_EQ(s.eval("t.id"), "____r_size__1") << "the id is replaced";
  // 0.5 * 1920 = 960, and the 16:9 ratio gives 960 * 9 / 16 = 540. The inner panel has no ratio,
  // so 0.25 * 1080 = 270 sets its height alone.
  EXPECT_EQ(s.eval("t.layout.width .. 'x' .. t.layout.height"), "960x540");
  EXPECT_EQ(s.eval("t[1].id"), "____r_size__2");
  EXPECT_EQ(s.eval("t[1].layout.height .. ' ' .. tostring(t[1].layout.width)"), "270 nil");
  EXPECT_EQ(s.eval("t[2].id .. ' ' .. tostring(t[2].layout.height)"), "plain nil");
  s.driver->frame(16);
  const auto* outer = s.controls.find("____r_size__1");
  ASSERT_NE(outer, nullptr);

  s.controls.clear_record();
  host::resize(*s.state, s.stand_ins, {1366, 768});
  std::map<std::string, std::string> sent;
  for (const auto& write : s.controls.writes()) {
    // Only layouts of the test's own controls count; a resize may also write the one of "main".
    if (write.property != "layout" || write.id == "main") continue;
    std::string text;
    host::append_json(text, write.value);
    sent[write.id] = text;
  }
  // Two ids: 'plain' is not sent again. The new sizes are 0.5 * 1366 = 683 and 0.25 * 768 = 192.
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_NE(sent["____r_size__1"].find("\"width\":683"), std::string::npos) << sent["____r_size__1"];
  EXPECT_NE(sent["____r_size__2"].find("\"height\":192"), std::string::npos) << sent["____r_size__2"];
  EXPECT_EQ(s.eval("t.layout.width"), "683");
  EXPECT_EQ(s.eval("base.ui_info().ui_map['____r_size__1'].layout.width"), "960")
      << "the control's own copy keeps its creation values";

  // The same template again: the next counter values, and a handler of its
  // own, while the first keeps updating the ids it had.
  s.run("ui.create(t)");
  EXPECT_EQ(s.eval("t.id .. ' ' .. t[1].id"), "____r_size__3 ____r_size__4");
  s.driver->frame(16);
  s.controls.clear_record();
  host::resize(*s.state, s.stand_ins, {1920, 1080});
  int layouts = 0;
  for (const auto& write : s.controls.writes()) layouts += write.property == "layout" && write.id != "main";
  // Two handlers with two controls each: ids 1 and 2 from the first creation, 3 and 4 from the
  // second.
  EXPECT_EQ(layouts, 4);
}

TEST(TemplateHooks, PixelSizesOfFractions) {
  using framework::hook::pixel_size;
  // 0.3 * 1366 = 409.8, cut down to 409 rather than rounded up; without a ratio the other side
  // stays unset.
  const auto w = pixel_size({0.3, {}, {}}, 1366, 768);
  EXPECT_EQ(*w.width, 409);
  EXPECT_FALSE(w.height);
  const auto h = pixel_size({{}, 0.5, std::pair{16.0, 9.0}}, 1920, 1080);
  EXPECT_EQ(*h.height, 540);
  // Derived through the ratio, 540 * 16 / 9, hence a tolerance instead of an exact comparison.
  EXPECT_NEAR(*h.width, 960, 1e-9);
  const auto both = pixel_size({0.5, 0.5, std::pair{1.0, 1.0}}, 1920, 1080);
  EXPECT_EQ(*both.width, 960);
  EXPECT_EQ(*both.height, 540) << "the ratio counts only when one fraction is missing";
}

// Following the children of such a template would never end, so a depth limit turns it into a
// script error. run_string hands that error back for the test to read.
TEST(TemplateHooks, ATemplateThatHoldsItselfIsRefused) {
  HookState s;
  s.run("loop = ui.panel({name = 'loop'}) loop[1] = loop");
  auto outcome = s.state->run_string("ui.create(loop)", "=(test)");
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.error.find("deeper than"), std::string::npos) << outcome.error;
}

}  // namespace
