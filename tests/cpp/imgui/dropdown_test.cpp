// The dropdown, frame by frame over the headless immediate-mode UI.
#include "widget_probe.hpp"

namespace {

using testing_support::WidgetState;

// The widget's inputs are Lua globals that draw_widget reads when it runs, so a test changes one
// with run() and then needs a frame before it can check the effect. select_ and changed keep their
// last values if a test installs a draw_widget that does not assign them.
struct DropdownState : WidgetState {
  DropdownState() {
    run(R"(
      items, default_select, highlight, rank = {'one', 'two', 'three'}, nil, nil, nil
      function getter(list, i) return i and list[i] end
      function draw_widget()
        select_, changed, data = imgui.dropdown('dd', items, getter, default_select, 'default', 'main', 1,
                                                highlight, rank)
      end
    )");
    // This frame makes the box and fills select_ and changed, so a test can read them at once.
    frame();
  }
  std::string box() { return widget(); }
  // The open list: the view's panel under the root, or "".
  std::string menu() {
    std::string found;
    // The prefix test leaves out children of main that the immediate-mode UI did not make. The
    // qualified WidgetState::box() is needed, because the box() above hides it and returns
    // widget() instead. If several panels match, the last one wins.
    for (const auto& id : controls.find("main")->children) {
      if (id.rfind("imgui#", 0) == 0 && id != WidgetState::box()) found = id;
    }
    return found;
  }
  std::string results() { return eval("tostring(select_) .. ' ' .. tostring(changed)"); }
  // ASSERT_NE returns from this function alone, so a calling test runs on after a failed opening
  // and would then work with an empty menu id.
  void open() {
    click_on(box());
    frames(2);
    ASSERT_NE(menu(), "") << "the list opens";
  }
};

TEST(ImguiDropdown, TheClosedBoxSharesItsWidthBetweenTextAndArrow) {
  DropdownState t;
  const std::string box = t.box();
  EXPECT_EQ(t.prop(box, "layout.width") + " " + t.prop(box, "layout.height") + " " + t.prop(box, "swallow_event"),
            "40 25 true");
  const std::string text = t.widget({0});
  const std::string arrow = t.widget({1});
  // The two shares add up to 1: of the 40 units of width, 30 go to the text and 10 to the arrow.
  EXPECT_EQ(t.prop(text, "layout.grow_width"), "0.75");
  EXPECT_EQ(t.prop(arrow, "layout.grow_width") + " " + t.prop(arrow, "layout.height") + " " + t.prop(arrow, "image") +
                " " + t.prop(arrow, "color"),
            "0.25 6 image/下拉三角.png #232323");
  EXPECT_EQ(t.prop(t.at(text, {0}), "text"), "none") << "nothing selected: the getter gives nothing";
  EXPECT_EQ(t.results(), "nil false");
  // The style names a width and a text colour but no height, so the 25 expected below has to come
  // from the default style.
  t.run("imgui.style.add('dropdown', {width = 110, text_color = '#abc'}, 'wide')");
  t.run(R"(function draw_widget() imgui.dropdown('dd', items, getter, 1, 'wide', 'main', 1) end)");
  t.frame();
  EXPECT_EQ(t.prop(box, "layout.width") + " " + t.prop(box, "layout.height"), "110 25") << "the default fills in";
  EXPECT_EQ(t.prop(t.at(t.widget({0}), {0}), "text") + " " + t.prop(t.at(t.widget({0}), {0}), "font.color"),
            "one #abc");
  // eval runs between frames, when no view is open. select('#') counts the returned values: two
  // here, against the three that draw_widget receives inside a view.
  EXPECT_EQ(t.eval("select('#', imgui.dropdown('x', items, getter, 4, 'default', 'main', 1))"), "2")
      << "outside a view: default_select and false only";
  // Item 4 does not exist in the list of three, yet the number comes back as it was given.
  EXPECT_EQ(t.eval("imgui.dropdown('x', items, getter, 4, 'default', 'main', 1)"), "4");
}

TEST(ImguiDropdown, TheListHangsUnderTheBoxWithAtMostTenRows) {
  struct Row {
    // Lua source that follows "items = ", so it may go on after the table: the second row assigns
    // {} and then fills it in a loop.
    const char* items;
    const char* height;
    size_t rows;
  };
  // A row is 25 high and the height stops at ten rows: 3 items give 75, while 25 items give 250
  // instead of 625. The third number shows that the rows beyond the tenth are still built, to be
  // reached by scrolling.
  const Row rows[] = {
      {"{'one', 'two', 'three'}", "75", 3},
      {"{} for i = 1, 25 do items[i] = 'item ' .. i end", "250", 25},
      {"{}", "0", 0},
  };
  for (const Row& row : rows) {
    // A new state per row, so that no open list or selection carries over from the row before.
    DropdownState t;
    t.run(std::string("items = ") + row.items);
    t.open();
    const std::string menu = t.menu();
    const auto box = t.controls.rect(t.box()).value();
    EXPECT_EQ(t.prop(menu, "layout.height"), row.height) << row.items;
    EXPECT_EQ(t.prop(menu, "layout.width") + " " + t.prop(menu, "z_index") + " " + t.prop(menu, "enable_scroll") + " " +
                  t.prop(menu, "scroll_width"),
              "40 9999 true 5");
    // The position is a list nested in the layout table, so it is taken from the stored value
    // directly. get_if gives null both for a missing property and for one of another type, and the
    // assertion below stops the test in either case.
    const auto* position = std::get_if<std::shared_ptr<host::ControlTable>>(t.controls.property(menu, "layout"));
    ASSERT_TRUE(position && *position);
    auto it = (*position)->fields.find("position");
    ASSERT_NE(it, (*position)->fields.end());
    const auto& at = std::get<std::shared_ptr<host::ControlTable>>(it->second)->list;
    EXPECT_EQ(t.text_of(at[0]) + "," + t.text_of(at[1]), t.text_of(box.x) + "," + t.text_of(box.y + box.height))
        << "directly under the box";
    EXPECT_EQ(t.children(menu), row.rows);
    // An empty list has no first row to look up.
    if (row.rows > 0) {
      EXPECT_EQ(t.prop(t.at(menu, {0}), "text") + " " + t.prop(t.at(menu, {0}), "layout.height"),
                t.eval("items[1]") + " 25");
    }
  }
}

TEST(ImguiDropdown, APressOnARowSelectsAndTheListClosesWithTheFocus) {
  DropdownState t;
  // The constructor's frame ran without a default, so this also shows that a default given later
  // is taken while nothing has been chosen.
  t.run("default_select = 2");
  t.frame();
  EXPECT_EQ(t.results(), "2 false");
  EXPECT_EQ(t.prop(t.at(t.widget({0}), {0}), "text"), "two");
  t.click_on(t.box(), 2);
  t.frames(2);
  EXPECT_EQ(t.menu(), "") << "button 2 does not open the list";
  t.open();
  t.click_on(t.box());
  t.frame();
  EXPECT_NE(t.menu(), "") << "a further click leaves it open";
  EXPECT_EQ(t.results(), "2 false");
  // Paths count from 0 and Lua items from 1, so {0} is the row of item 1.
  const std::string row1 = t.at(t.menu(), {0});
  t.move_onto(row1);
  t.frame();
  EXPECT_EQ(t.prop(row1, "color"), "#AE4C15") << "a hovered row";
  // This is the row of item 2, the selected one: the row colour marks the hover and not the
  // selection.
  EXPECT_EQ(t.prop(t.at(t.menu(), {1}), "color"), "none");
  // Press and release are sent apart, with a frame between them, to show which of the two makes
  // the choice. changed is true for the frame of the press and false again in the next.
  t.press_on(row1);
  t.frame();
  EXPECT_EQ(t.results(), "1 true") << "taken on the press";
  auto [x, y] = t.middle(row1);
  t.input.release(x, y, 1);
  t.frame();
  EXPECT_EQ(t.results(), "1 false") << "the box lost the focus: the list is closed";
  // The default counts until a choice exists; after the press on item 1 a new default of 3 has no
  // effect.
  t.run("default_select = 3");
  t.frame();
  EXPECT_EQ(t.results(), "1 false") << "a made choice stays";
  EXPECT_EQ(t.menu(), "");
  t.open();
  const std::string again = t.at(t.menu(), {0});
  t.press_on(again);
  t.frame();
  EXPECT_EQ(t.results(), "1 true") << "pressing the selected row reports too";
  std::tie(x, y) = t.middle(again);
  t.input.release(x, y, 1);
  // data is the third result of the call. A selection written into it is returned by the next
  // call, but changed stays false, which sets it apart from a press on a row.
  t.run("data.select, data.show_menu = 3, true");
  t.frame();
  EXPECT_EQ(t.results(), "3 false") << "the caller may write the selection";
}

TEST(ImguiDropdown, RowsWithoutTextAndMarkedRanges) {
  DropdownState t;
  // In Lua, reading list[nil] gives nil, so this getter also copes with having no selection. For
  // item 2 it returns nothing, and the row falls back to a text built from its number.
  t.run("items = {'a', 'b', 'c'} function getter(list, i) if i ~= 2 then return list[i] end end");
  t.open();
  EXPECT_EQ(t.prop(t.at(t.menu(), {1}), "text"), "选项2");
  t.run(R"(
    imgui.style.add('dropdown', {highlight_text_color = '#ht', highlight_background_color = '#hb',
                                 chosen_background_color = '#cb'}, 'marked')
    items = {'abcdefgh'}
    function draw_widget()
      imgui.dropdown('dd', items, getter, 1, 'marked', 'main', 1, highlight, rank)
    end
  )");
  struct Row {
    const char* ranges;
    const char* labels;  // text/colour per label
  };
  // st and ed count characters from 1 and both ends belong to the range. In the first row 2-3 and
  // 6-6 cut "abcdefgh" into a, bc, de, f and gh, and rank 2 gives the second range the chosen
  // colour. A range that touches an end of the text leaves an empty label there, so n ranges make
  // 2n + 1 labels.
  const Row rows[] = {
      {"{{st = 2, ed = 3}, {st = 6, ed = 6}}, 2", "a/none bc/#hb de/none f/#cb gh/none"},
      {"{{st = 1, ed = 2}}, 1", "/none ab/#cb cdefgh/none"},
      {"{{st = 7, ed = 8}}, nil", "abcdef/none gh/#hb /none"},
      {"{}, nil", "abcdefgh/none"},
  };
  for (const Row& row : rows) {
    t.run(std::string("highlight, rank = ") + row.ranges);
    t.frames(2);
    const std::string text = t.widget({0});
    std::string labels;
    for (size_t i = 0; i < t.children(text); ++i) {
      const std::string label = t.at(text, {static_cast<int>(i)});
      if (!labels.empty()) labels += " ";
      // An unset text is written as nothing, while an unset colour stays "none": an empty leading
      // label reads "/none".
      labels += (t.prop(label, "text") == "none" ? "" : t.prop(label, "text")) + "/" + t.prop(label, "color");
    }
    EXPECT_EQ(labels, row.labels) << row.ranges;
  }
  t.run("highlight, rank = {{st = 2, ed = 3}}, 1");
  t.frame();
  // Label 0 is the plain text before the range, so the marked piece is label 1.
  const std::string chosen = t.at(t.widget({0}), {1});
  EXPECT_EQ(t.prop(chosen, "font.color") + " " + t.prop(chosen, "mask_image") + " " + t.prop(chosen, "border") + " " +
                t.prop(chosen, "text_align"),
            "#ht image/basic/radius_16.png 2 center");
  // 0/0 is NaN, which Lua counts as a number although it is not whole. pcall turns the error into
  // a value that can be read after the frame.
  t.run("function draw_widget() ok, err = pcall(imgui.dropdown, 'dd', items, getter, 1, 'marked', 'main', 1, {{st = 0/0}}) end");
  t.frame();
  EXPECT_NE(t.eval("err").find("whole-number st and ed"), std::string::npos);
}

}  // namespace
