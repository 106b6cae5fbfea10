// The icon, text, icon-text and button widgets, frame by frame over the
// headless immediate-mode UI.
#include "widget_probe.hpp"

namespace {

using testing_support::WidgetState;

// A current theme whose colours all differ.
constexpr const char* kTheme = R"(
  themes = require 'Res/appui/ui/script/theme/themes'
  local t = themes.get_theme('probe')
  for _, key in ipairs({'font_color_primary', 'font_color_secondary', 'background_color', 'icon_color_primary',
                        'icon_color_secondary', 'disabled_color', 'color_regular_1', 'tab_selected_color'}) do
    t[key] = '#' .. key
  end
  themes.change_theme('probe')
)";

TEST(ImguiWidgets, TheInitModulePutsTheWidgetsIntoTheFacade) {
  WidgetState t;
  // `rawequal` compares the tables themselves, so the global and the module must be one table and
  // not two alike.
  EXPECT_EQ(t.eval("rawequal(imgui, require 'Res/appui/ui/script/imgui/imgui')"), "true");
  for (const char* name : {"icon", "text", "icon_text", "button", "dropdown", "input"}) {
    EXPECT_EQ(t.eval(std::string("type(imgui.") + name + ")"), "function") << name;
  }
  // The `push_` names stand for the very same functions, not for wrappers around them.
  EXPECT_EQ(t.eval("rawequal(imgui.push_icon, imgui.icon) and rawequal(imgui.push_input, imgui.input)"), "true");
  EXPECT_EQ(t.eval("type(require 'Res/appui/ui/script/imgui/basic/button')"), "function");
}

TEST(ImguiWidgets, IconSizesAndLayers) {
  WidgetState t;
  t.run(kTheme);
  t.run(R"(
    icons = require 'Res/appui/ui/script/theme/icons'
    function draw_widget() imgui.icon(id, size, color, secondary) end
  )");
  struct Row {
    const char* setup;
    const char* size;
    const char* primary;
    const char* secondary;
  };
  // The setups assign Lua globals that last into the next row, so `id` stays 'pen' throughout. A
  // number is taken as the size itself, 'large' is 64 and 'mini' 20, and an unknown name or nil
  // falls back to 32. Colours left nil come from the theme.
  const Row rows[] = {
      {"id, size = 'pen', 'large'", "64", "#icon_color_primary", "#icon_color_secondary"},
      {"size = 18", "18", "#icon_color_primary", "#icon_color_secondary"},
      {"size = 'mini'", "20", "#icon_color_primary", "#icon_color_secondary"},
      {"size = 'huge'", "32", "#icon_color_primary", "#icon_color_secondary"},
      {"size, color, secondary = nil, '#111', '#222'", "32", "#111", "#222"},
  };
  for (const Row& row : rows) {
    t.run(row.setup);
    t.frame();
    // The icon is two controls: the outer one has the size and shows the secondary image, and its
    // only inspected child fills it with the primary image.
    const std::string outer = t.widget();
    const std::string layer = t.widget({0});
    EXPECT_EQ(t.prop(outer, "layout.width") + "x" + t.prop(outer, "layout.height"),
              std::string(row.size) + "x" + row.size)
        << row.setup;
    EXPECT_EQ(t.prop(layer, "color"), row.primary) << row.setup;
    EXPECT_EQ(t.prop(outer, "color"), row.secondary) << row.setup;
    EXPECT_EQ(t.prop(outer, "image"), t.eval("icons.get_secondary('pen')"));
    EXPECT_EQ(t.prop(layer, "image"), t.eval("icons.get_primary('pen')"));
    EXPECT_EQ(t.prop(outer, "static") + t.prop(layer, "static"), "truetrue");
    EXPECT_EQ(t.prop(layer, "layout.grow_width") + t.prop(layer, "layout.grow_height"), "11");
  }
  // Shows that 'pen' is a known icon; otherwise the image checks above could pass by comparing one
  // placeholder with another.
  EXPECT_NE(t.eval("icons.get_primary('pen')"), "image/transparent.png");
  t.run("id = 'no such icon'");
  t.frames(2);
  EXPECT_EQ(t.prop(t.widget(), "image") + " " + t.prop(t.widget({0}), "image"),
            "image/transparent.png image/transparent.png");
  // 0/0 is NaN, which has the type of a number but is no usable size. The second result of `pcall`
  // is the error's text.
  EXPECT_NE(t.eval("select(2, pcall(imgui.icon, 'pen', 0/0))").find("finite number or a size name"),
            std::string::npos);
}

// `draw_widget` draws the text widget with the globals of its arguments.
constexpr const char* kText = R"(
  calls, seen = 0, nil
  function draw_widget()
    imgui.text('t', width, height, adaptive, 'hello', '#fff', '#000',
               function(hover) return {opacity = hover and 0.5 or 1} end,
               function(hover, click, focus) calls = calls + 1 seen = tostring(hover) .. tostring(click) end,
               font)
  end
)";

TEST(ImguiWidgets, TextGrowsWhereItHasNoSizeUnlessAdaptiveIsTrue) {
  struct Row {
    const char* setup;
    const char* grow;  // grow_width, grow_height of the panel
    const char* size;  // its width, height
    const char* label_grow;
  };
  // A side without a size grows by 1, so `width = 120` leaves only the height growing. Only the
  // value `true` turns this off: `adaptive = 1` still grows both ways. The label grows just where
  // the panel's width does.
  const Row rows[] = {
      {"adaptive = true", "none none", "none none", "none"},
      {"adaptive = 1", "1 1", "none none", "1"},
      {"width = 120", "none 1", "120 none", "none"},
      {"height = 30", "1 none", "none 30", "1"},
      {"adaptive, width, height = true, 120, 30", "none none", "120 30", "none"},
  };
  for (const Row& row : rows) {
    // Each row gets a new state, so that sizes set by one row do not reach the next.
    WidgetState t;
    t.run(kText);
    t.run(row.setup);
    t.frame();
    const std::string panel = t.widget();
    EXPECT_EQ(t.prop(panel, "layout.grow_width") + " " + t.prop(panel, "layout.grow_height"), row.grow) << row.setup;
    EXPECT_EQ(t.prop(panel, "layout.width") + " " + t.prop(panel, "layout.height"), row.size) << row.setup;
    EXPECT_EQ(t.prop(t.widget({0}), "layout.grow_width"), row.label_grow) << row.setup;
  }
}

TEST(ImguiWidgets, TextLabelEventPropsAndCallback) {
  WidgetState t;
  t.run(kText);
  t.frame();
  const std::string panel = t.widget();
  const std::string label = t.widget({0});
  // With no font given the label takes size 12; the font argument set further down replaces it.
  EXPECT_EQ(t.prop(label, "text") + " " + t.prop(label, "font.size") + " " + t.prop(label, "font.color") + " " +
                t.prop(label, "font.overflow") + " " + t.prop(label, "layout.height"),
            "hello 12 #fff ellipsis 18");
  EXPECT_EQ(t.prop(panel, "mask_image") + " " + t.prop(panel, "border") + " " + t.prop(panel, "color") + " " +
                t.prop(panel, "layout.padding.left") + " " + t.prop(panel, "layout.direction"),
            "image/basic/radius_4.png 4 #000 2 row");
  // Without the pointer on the panel, hover and click reach the callback as nil and not as false.
  EXPECT_EQ(t.eval("seen"), "nilnil");
  t.run("font = 20");
  // The pointer moves before the frame is drawn, so this one frame must already show the hover.
  // The ids read earlier still hold, as the controls are kept from frame to frame.
  t.move_onto(panel);
  t.frame();
  EXPECT_EQ(t.prop(label, "font.size"), "20");
  EXPECT_EQ(t.prop(panel, "opacity"), "0.5") << "the event props see this frame's hover";
  EXPECT_EQ(t.eval("seen"), "truenil");
  t.click_on(panel);
  t.frame();
  EXPECT_EQ(t.eval("seen"), "true1") << "the callback sees the click";
  // One call for each of the three frames drawn, whether or not there was any input.
  EXPECT_EQ(t.eval("calls"), "3");
}

TEST(ImguiWidgets, IconTextWidthZeroGrowsAndACallbackColourLastsOneFrame) {
  WidgetState t;
  t.run(R"(
    function draw_widget()
      imgui.icon_text('pen', width, 24, 'words', '#arg', '#bg', ring, nil, function(hover, click, focus, d)
        kept = d.text_color
        if recolour then d.text_color = '#callback' end
      end)
    end
    width = 0
  )");
  t.frame();
  const std::string panel = t.widget();
  // A width of 0 means growing, just like no width, and is not written to the layout as 0.
  EXPECT_EQ(t.prop(panel, "layout.grow_width") + " " + t.prop(panel, "layout.width"), "1 none");
  EXPECT_EQ(t.prop(panel, "layout.height") + " " + t.prop(panel, "layout.grow_height"), "24 none");
  const std::string icon = t.widget({0});
  const std::string text = t.widget({1});
  EXPECT_EQ(t.prop(icon, "layout.width") + " " + t.prop(icon, "image"), "20 none");
  // These two colours belong to the icon's own two layers and come neither from the arguments nor
  // from a theme, as none is set here.
  EXPECT_EQ(t.prop(t.at(icon, {0}), "color") + " " + t.prop(t.at(icon, {0, 0}), "color"), "#494949 #797979")
      << "fixed colours";
  EXPECT_EQ(t.prop(t.at(icon, {0}), "layout.width"), "20");
  EXPECT_EQ(t.prop(text, "font.color") + " " + t.prop(text, "text"), "#arg words");
  // Lua assigns these in order: `recolour` is true, `width` 80 and `ring` '#ring'.
  t.run("recolour, width, ring = true, 80, '#ring'");
  t.frame();
  EXPECT_EQ(t.prop(text, "font.color"), "#callback");
  EXPECT_EQ(t.prop(panel, "layout.width"), "80");
  EXPECT_EQ(t.prop(icon, "image") + " " + t.prop(icon, "color"), "image/basic/circle_16.png #ring");
  t.run("recolour = false");
  t.frame();
  EXPECT_EQ(t.prop(text, "font.color"), "#arg") << "the next frame starts again from the argument";
  // `kept` is read before the callback's own change, so '#arg' shows that the colour is put back
  // before the callback runs and not after it.
  EXPECT_EQ(t.eval("kept"), "#arg");
}

// The button in the box; its panel is laid out 100 wide so that the
// pointer can reach it.
struct ButtonState : WidgetState {
  // The order counts. The theme and the globals must be there before the first frame draws the
  // button; that frame creates the panel which `lay_out` then places; the second frame draws it in
  // its place.
  explicit ButtonState(const char* setup = "text = 'ok'") {
    run(kTheme);
    run("function draw_widget() clicked = imgui.button(icon, text, status, style, 0.8) end");
    run(setup);
    frame();
    lay_out(widget(), 100, 27);
    frame();
  }
  // Gives the background's colour, the label's colour and the result of the last frame. The label
  // is looked up as the first child of the content, which is true only for a button without an
  // icon.
  std::string colours() {
    const std::string label = widget({1, 0});
    return prop(widget({0}), "color") + " " + prop(label, "font.color") + " " + eval("tostring(clicked)");
  }
};

TEST(ImguiWidgets, ButtonColourSetsFollowStatusAndMouse) {
  ButtonState t;
  struct Step {
    const char* what;
    const char* setup;
    std::function<void(ButtonState&)> input;
    const char* colours;  // background, text, result
  };
  auto none = [](ButtonState&) {};
  // The steps run in order on one button, and each starts from the status, style and pointer that
  // the earlier ones left. A style given while the status is 'default' therefore shows nothing
  // until 'highlight' returns. The mouse overrides the status: entering shows the highlight set,
  // pressing shows the mouse-down set, and that one stays after the release until the pointer
  // leaves. Then the set of the current status comes back.
  const Step steps[] = {
      {"no status at first is default", "", none, "#background_color #font_color_primary nil"},
      {"an unknown status is default", "status = 'odd'", none, "#background_color #font_color_primary nil"},
      {"highlight without style", "status = 'highlight'", none, "#color_regular_1 #background_color nil"},
      {"no status keeps highlight", "status = nil", none, "#color_regular_1 #background_color nil"},
      {"highlight with style", "status, style = 'default', '#style'", none,
       "#background_color #font_color_primary nil"},
      {"", "status = 'highlight'", none, "#style #background_color nil"},
      {"default again", "status = 'default'", none, "#background_color #font_color_primary nil"},
      {"the mouse enters", "", [](ButtonState& s) { s.move_onto(s.widget()); }, "#style #background_color nil"},
      {"the mouse goes down", "", [](ButtonState& s) { s.press_on(s.widget()); },
       "#tab_selected_color #font_color_secondary nil"},
      {"the release clicks and keeps the mouse-down set", "",
       [](ButtonState& s) {
         // The release is at the panel's middle, where the press was, so that the two make a
         // click.
         auto [x, y] = s.middle(s.widget());
         s.input.release(x, y, 1);
       },
       "#tab_selected_color #font_color_secondary 1"},
      {"still kept", "", none, "#tab_selected_color #font_color_secondary nil"},
      {"leaving restores the default set", "", [](ButtonState& s) { s.input.move(500, 390); },
       "#background_color #font_color_primary nil"},
      {"a highlighted button", "status = 'highlight'", none, "#style #background_color nil"},
      {"", "", [](ButtonState& s) { s.click_on(s.widget()); }, "#tab_selected_color #font_color_secondary 1"},
      {"left, it is highlighted again", "", [](ButtonState& s) { s.input.move(500, 390); },
       "#style #background_color nil"},
      {"disabled", "status = 'disabled'", none, "#background_color #disabled_color nil"},
      {"disabled on hover", "", [](ButtonState& s) { s.move_onto(s.widget()); },
       "#background_color #disabled_color nil"},
      {"disabled: a click is not reported", "", [](ButtonState& s) { s.click_on(s.widget(), 1); },
       "#background_color #disabled_color nil"},
  };
  for (const Step& step : steps) {
    // The setup and the input both come before the frame, so the frame has to show them at once,
    // and `clicked` holds the result of just that frame.
    t.run(step.setup);
    step.input(t);
    t.frame();
    EXPECT_EQ(t.colours(), step.colours) << step.what << " / " << step.setup;
  }
  EXPECT_EQ(t.eval("imgui.button and 'x'"), "x");
}

TEST(ImguiWidgets, ButtonParts) {
  ButtonState t;
  const std::string panel = t.widget();
  const std::string bg = t.widget({0});
  const std::string label = t.widget({1, 0});
  EXPECT_EQ(t.prop(panel, "layout.height"), "27");
  // The opacity is the last argument that the state's `draw_widget` passes, and it lands on the
  // background alone.
  EXPECT_EQ(t.prop(bg, "opacity") + " " + t.prop(bg, "mask_image") + " " + t.prop(bg, "layout.grow_width"),
            "0.8 image/basic/radius_4.png 1");
  EXPECT_EQ(t.prop(label, "layout.grow_width") + " " + t.prop(label, "layout.margin.left") + " " +
                t.prop(label, "layout.height") + " " + t.prop(label, "static"),
            "1 10 21 true");
  // `select('#', ...)` counts the results: the call returns none at all, which differs from
  // returning nil.
  EXPECT_EQ(t.eval("select('#', imgui.button('x'))"), "0") << "outside a view nothing is drawn";
}

TEST(ImguiWidgets, ButtonWithAnIcon) {
  ButtonState t("text, icon = 'ok', 'pen'");
  // With an icon given, the icon is the first child of the content and the label moves to second
  // place.
  const std::string icon = t.widget({1, 0});
  EXPECT_EQ(t.prop(icon, "layout.width") + " " + t.prop(icon, "layout.margin") + " " + t.prop(icon, "color") + " " +
                t.prop(icon, "static"),
            "20 2 #icon_color_secondary true");
  EXPECT_EQ(t.prop(t.at(icon, {0}), "color"), "#icon_color_primary");
  const std::string label = t.widget({1, 1});
  // Beside an icon the label no longer grows and its left margin shrinks to 2, where a label alone
  // has 10.
  EXPECT_EQ(t.prop(label, "layout.margin.left") + " " + t.prop(label, "layout.margin.right") + " " +
                t.prop(label, "layout.grow_width"),
            "2 9 none");
  // The setup replaces the default one, so `text` stays nil and no empty label may be made for it.
  ButtonState alone("icon = 'pen'");
  EXPECT_EQ(alone.children(alone.widget({1})), 1u) << "an icon alone";
}

}  // namespace
