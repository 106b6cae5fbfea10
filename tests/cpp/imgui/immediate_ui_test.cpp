// The headless immediate-mode UI, driven frame by frame from scripts.
#include "imgui_test_state.hpp"

namespace {

using testing_support::ImguiState;

// A panel at the screen's top left with absolutely placed children:
// `place(x, y, w, h)` gives their layout.
constexpr const char* kHelpers = R"(
  function place(x, y, w, h) return {width = w, height = h, position = {x, y}} end
  function box() return {layout = {width = 600, height = 400, position = {0, 0}}} end
)";

TEST(ImmediateUi, SiblingsKeepTheirOwnDataAndWhatIsNotDescribedGoes) {
  ImguiState t;
  t.run(kHelpers);
  // The three labels share one name and the last two have none, so only their order tells them
  // apart. In each data table n counts the frames the element has lived and i or k keeps the place
  // it had at first; a mix-up between siblings would show as a wrong pair.
  t.run(R"(
    count, tables = 3, {}
    function draw()
      assert(imgui.begin_view('main'))
      imgui.begin_panel('box', box)
      for i = 1, count do
        imgui.begin_label('label')
        local d = imgui.data()
        d.n, d.i = (d.n or 0) + 1, d.i or i
        tables[i] = d
        imgui.end_label()
      end
      for k = 1, 2 do
        imgui.begin_label()
        local d = imgui.data()
        d.n, d.k = (d.n or 0) + 1, d.k or k
        tables['u' .. k] = d
        imgui.end_label()
      end
      imgui.end_panel()
      imgui.end_view()
    end
  )");
  t.frames(3);
  // Read in pairs of place and age: 1 and 3, 2 and 3, 3 and 3.
  EXPECT_EQ(t.eval("tables[1].i .. tables[1].n .. tables[2].i .. tables[2].n .. tables[3].i .. tables[3].n"),
            "132333");
  EXPECT_EQ(t.eval("tables.u1.k .. tables.u1.n .. tables.u2.k .. tables.u2.n"), "1323");
  // The panel, three named labels and two unnamed ones. With count at 1 the same sum gives 4.
  EXPECT_EQ(t.service().elements(), 6u);
  // second holds on to the old data table, so that the label described again later can be compared
  // with it.
  t.run("second = tables[2] count = 1");
  t.frames(2);
  EXPECT_EQ(t.service().elements(), 4u) << "two labels were not described";
  t.run("count = 3");
  t.frame();
  // Gives "true" if the old table came back and the new age otherwise, so "1" proves both a
  // different table and a fresh count.
  EXPECT_EQ(t.eval("rawequal(second, tables[2]) or tables[2].n"), "1") << "a label described again starts anew";
  // The first label was described throughout: 3 + 2 + 1 frames.
  EXPECT_EQ(t.eval("tables[1].n"), "6");

  // Nothing described: everything goes, controls included.
  t.run("draw = nil");
  t.frames(2);
  EXPECT_EQ(t.service().elements(), 0u);
  EXPECT_EQ(t.service().views(), 0u);
  for (const auto& id : t.controls.find("main")->children) EXPECT_EQ(id.rfind("imgui#", 0), std::string::npos) << id;
}

TEST(ImmediateUi, PropsAreBuiltDuringThePropsCallAndWrittenWhenTheyChange) {
  ImguiState t;
  t.run(kHelpers);
  // The label gets props from three places: the function given to begin_label, props and props2.
  // Each sets different properties, so the checks can tell whether one of them wipes out what
  // another wrote.
  t.run(R"(
    text, group_calls = 'a', 0
    function draw()
      imgui.begin_view('main')
      imgui.begin_label('l', function() group_calls = group_calls + 1 return {font = {size = 10}} end)
      id = imgui.state().id
      imgui.props(text, 7, function(v, n) inside = imgui.data() return {text = v .. n, layout = place(0, 0, 50, 20)} end)
      same = rawequal(inside, imgui.data())
      imgui.props2(function(c) return {color = c} end, '#ffffff')
      imgui.end_ui()
      imgui.end_view()
    end
  )");
  t.frames(3);
  EXPECT_EQ(t.eval("same"), "true") << "the props function runs while its element is current";
  EXPECT_EQ(t.eval("group_calls"), "1") << "initial props once, when the element is made";
  const std::string id = t.eval("id");
  ASSERT_NE(t.controls.find(id), nullptr);
  auto text_writes = [&] {
    int n = 0;
    // The comparison adds 1 or 0. writes() is a log over the control's whole life, so one entry
    // after three frames means that the second and third frame wrote nothing.
    for (const auto& w : t.controls.writes()) n += w.id == id && w.property == "text";
    return n;
  };
  EXPECT_EQ(text_writes(), 1) << "unchanged props are not written again";
  EXPECT_EQ(std::get<std::string>(*t.controls.property(id, "text")), "a7");
  EXPECT_EQ(std::get<std::string>(*t.controls.property(id, "color")), "#ffffff");
  EXPECT_NE(t.controls.property(id, "font"), nullptr) << "the initial props stay beside later ones";
  // The text is an argument of the props call, so changing it has the props function run again,
  // and one further write follows.
  t.run("text = 'b'");
  t.frame();
  EXPECT_EQ(text_writes(), 2);
  EXPECT_EQ(t.eval("table.concat({imgui.ui_get_rect(id)}, ',')"), "0.0,0.0,50.0,20.0");
  // An unknown id returns no values at all rather than nil, as select('#') shows.
  EXPECT_EQ(t.eval("select('#', imgui.ui_get_rect('nothing'))"), "0");
}

// Two labels and an input in a panel at the top left:
//   a (0, 0, 100, 50), b (200, 0, 100, 50), field (0, 100, 100, 30).
constexpr const char* kThree = R"(
  seen = {}
  function draw()
    imgui.begin_view('main')
    imgui.begin_panel('box', box)
    for _, e in ipairs({{'label', 'a', 0, 0, 100, 50}, {'label', 'b', 200, 0, 100, 50}, {'input', 'field', 0, 100, 100, 30}}) do
      imgui.begin_ui(e[1], e[2])
      imgui.props(e[2], e[3], e[4], e[5], e[6], function(name, x, y, w, h)
        return {layout = place(x, y, w, h), enable_drag = name == 'a', enable_drop = name == 'b'}
      end)
      local s = imgui.state()
      s.data = imgui.data()
      seen[e[2]] = s
      imgui.end_ui()
    end
    seen.view = imgui.view_state()
    imgui.end_panel()
    imgui.end_view()
  end
  function fields(name)
    local s, keys = seen[name], {}
    for k, v in pairs(s) do
      if k ~= 'id' and k ~= 'data' then keys[#keys + 1] = k .. '=' .. (type(v) == 'table' and 'table' or tostring(v)) end
    end
    table.sort(keys)
    return table.concat(keys, ' ')
  end
)";

TEST(ImmediateUi, ClicksFocusHoverAndTextReachTheirElement) {
  ImguiState t;
  t.run(kHelpers);
  t.run(kThree);
  t.frame();
  struct Step {
    const char* what;
    std::function<void(host::InputInjector&)> input;
    const char* a;
    const char* b;
    const char* field;
  };
  // One state runs through all the steps, so each starts with the hover, focus and text the last
  // one left. Fields starting with on_ last a single frame, while hover, focus and input_text
  // stay: moving onto b gives both hover and on_mouse_enter, and the next frame hover alone. The
  // points follow from the layout, for example (250, 25) is the middle of b, which spans 200 to
  // 300 by 0 to 50.
  const Step steps[] = {
      {"nothing yet", [](auto&) {}, "", "", ""},
      {"pointer onto b", [](auto& in) { in.move(250, 25); }, "", "hover=true on_mouse_enter=true", ""},
      {"still on b", [](auto&) {}, "", "hover=true", ""},
      {"click on b", [](auto& in) { in.click(250, 25, 1); },
       "", "hover=true on_click=1 on_mouse_down=1 on_real_click=1", ""},
      {"press the field", [](auto& in) { in.press(50, 110, 1); },
       "", "on_mouse_leave=true", "focus=true hover=true on_focus=true on_mouse_down=1 on_mouse_enter=true press=1"},
      {"release and type", [](auto& in) { in.release(50, 110, 1); in.type("abc"); },
       "", "", "focus=true hover=true input_text=abc on_click=1 on_input=abc on_real_click=1"},
      {"typed text stays", [](auto&) {}, "", "", "focus=true hover=true input_text=abc"},
      {"click a: the field loses the focus", [](auto& in) { in.click(50, 25, 2); },
       "hover=true on_click=2 on_mouse_down=2 on_mouse_enter=true on_real_click=2", "",
       "input_text=abc on_focus_lose=true on_mouse_leave=true"},
      {"double click on b", [](auto& in) { in.double_click(250, 25, 1); },
       "on_mouse_leave=true", "hover=true on_click=1 on_double_click=1 on_mouse_down=1 on_mouse_enter=true on_real_click=1",
       "input_text=abc"},
  };
  for (const Step& step : steps) {
    // Input is injected before the frame, and the frame's draw then collects it into the tables
    // that fields() reads.
    step.input(t.input);
    t.frame();
    EXPECT_EQ(t.eval("fields('a')"), step.a) << step.what;
    EXPECT_EQ(t.eval("fields('b')"), step.b) << step.what;
    EXPECT_EQ(t.eval("fields('field')"), step.field) << step.what;
  }
  EXPECT_EQ(t.eval("seen.view.hover and seen.view.on_click"), "1") << "the view sees its elements' input";
  // If both ids were the same, the left side would be "false" and differ from the right.
  EXPECT_EQ(t.eval("seen.b.id ~= seen.a.id and seen.b.id"), t.eval("seen.b.id"));
}

TEST(ImmediateUi, ADragEndsTheFrameAfterItsDrop) {
  ImguiState t;
  t.run(kHelpers);
  t.run(kThree);
  t.frame();
  t.input.press(50, 25, 1);
  // Press and move fall into one frame, so the begin of the drag is reported together with the
  // press. At x = 150 the pointer is beyond a's own 0 to 100, yet a keeps the hover.
  t.input.move(150, 25);
  t.frame();
  EXPECT_EQ(t.eval("fields('a')"), "drag=1 hover=true on_drag_begin=1 on_mouse_down=1 on_mouse_enter=true press=1");
  // The element's own drag field holds the button number, whereas the view's holds the data table
  // of the element being dragged.
  EXPECT_EQ(t.eval("rawequal(seen.view.drag, seen.a.data)"), "true");
  t.input.move(250, 25);  // a now covers b
  t.frame();
  EXPECT_EQ(t.eval("fields('b')"), "drop_hover=table hover=true on_mouse_enter=true");
  EXPECT_EQ(t.eval("rawequal(seen.b.drop_hover, seen.a.data)"), "true") << "the dragged element's data table";
  t.input.release(250, 25, 1);
  // The frame of the release brings on_drop to b and already clears drag on a; on_drag_end follows
  // one frame later, when on_drop is gone again. A script that cleans up at the end of a drag can
  // therefore count on the drop having been reported before.
  t.frame();
  EXPECT_EQ(t.eval("rawequal(seen.b.on_drop, seen.a.data)"), "true");
  EXPECT_EQ(t.eval("seen.a.on_drag_end"), "nil") << "not in the frame of the drop";
  EXPECT_EQ(t.eval("seen.a.drag"), "nil");
  t.frame();
  EXPECT_EQ(t.eval("seen.a.on_drag_end"), "1");
  EXPECT_EQ(t.eval("seen.b.on_drop"), "nil");
  EXPECT_EQ(t.eval("rawequal(seen.view.on_drag_end, seen.a.data)"), "true");
  t.frame();
  EXPECT_EQ(t.eval("seen.a.on_drag_end"), "nil") << "reported once";
}

TEST(ImmediateUi, ViewsOnOneRootAreToldApartByOrderAndScrollRangesFollowTheContent) {
  ImguiState t;
  // d.k is set on the first frame only, so if the two unnamed views swapped their data later, the
  // numbers would no longer match. views is assigned after draw in the chunk, which is early
  // enough because draw first runs in the next frame.
  t.run(R"(
    pos = 0
    function draw()
      for k = 1, 2 do
        imgui.begin_view('main')
        local d = imgui.view_data()
        d.k = d.k or k
        views[k] = d
        imgui.end_view()
      end
      imgui.begin_view('main', 'list')
      imgui.begin_panel('scroll')
      imgui.props(pos, function(p)
        return {enable_scroll = true, scroll_pos = p, layout = {width = 100, height = 500, position = {0, 0}, direction = 'col'}}
      end)
      imgui.simple_panel('content', function() return {layout = {width = 100, height = 15000}} end)
      local s = imgui.state()
      range = table.concat(s.scroll_range or {}, ',')
      scrolled = s.on_scroll and table.concat(s.on_scroll, ',') or 'none'
      imgui.end_panel()
      imgui.end_view()
    end
    views = {}
  )");
  t.frames(3);
  EXPECT_EQ(t.eval("views[1].k .. views[2].k"), "12");
  // The range is the visible part of the content, from the scroll position to that position plus
  // the panel's height of 500.
  EXPECT_EQ(t.eval("range .. ' ' .. scrolled"), "0.0,500.0 none");
  t.run("pos = 1000");
  t.frame();
  EXPECT_EQ(t.eval("range .. ' ' .. scrolled"), "1000.0,1500.0 1000.0,1500.0");
  // The position did not change in this frame, so on_scroll is absent, while the range itself is
  // still available.
  t.frame();
  EXPECT_EQ(t.eval("scrolled"), "none");
  // The last possible start is 15000 - 500 = 14500, however large the requested position is;
  // below, a negative one is held at 0.
  t.run("pos = 1e300");
  t.frame();
  EXPECT_EQ(t.eval("range"), "14500.0,15000.0") << "held within the content";
  t.run("pos = -99");
  t.frame();
  EXPECT_EQ(t.eval("range"), "0.0,500.0");
}

TEST(ImmediateUi, RefusesBadNamesAndOpensNothingWithoutARoot) {
  ImguiState t;
  // An unknown root is answered with false and not with an error, so a script can test the result,
  // as the draw functions above do with assert.
  EXPECT_EQ(t.eval("imgui.begin_view('no such control')"), "false");
  EXPECT_EQ(t.eval("imgui.begin_ui('label', 'x')"), "false") << "no view is open";
  // A NaN, a fraction, an infinity, a table and a boolean. These raise an error although no view
  // is open, whereas the valid name above just got false, so the name is checked even then.
  for (const char* bad : {"0/0", "1.5", "math.huge", "{}", "true"}) {
    const std::string code = std::string("select(2, pcall(imgui.begin_ui, 'label', ") + bad + "))";
    EXPECT_NE(t.eval(code).find("a name is a text or a whole number"), std::string::npos) << bad;
  }
  // The last argument must be the function that builds the props; here it is the number 2.
  EXPECT_NE(t.eval("select(2, pcall(imgui.props, 1, 2))").find("function expected"), std::string::npos);
}

}  // namespace
