// The select family in the headless host: the box's colours by state, the
// floating list's rows, colours and rectangle, and opening, picking and
// closing by pointer through the input injector.
#include <string>

#include "controls/library_test_state.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// A page over the whole screen (1280 x 720) holding a select of 200 x 30
// at (x, y); `heard` lists the on_change payloads; `outer` is the page's
// bind, with the select's props bound under their own names.
constexpr const char* kSelect = R"(
  Button = require 'Res/appui/ui/script/components/select/select_button'
  Select = require 'Res/appui/ui/script/components/select/select'
  Multi = require 'Res/appui/ui/script/components/select/multi_select'
  Layers = require 'Res/appui/ui/script/components/select/multi_select_multi_layers'
  heard = {}
  function make(kind, args, x, y)
    args.layout = args.layout or {width = 200, height = 30, position = {x or 100, y or 100}}
    args.on_change = function(e) heard[#heard + 1] = e end
    args.bind = {index = 'index', options = 'options', disabled = 'disabled', style = 'style',
                 open = 'open', options_width = 'options_width', text = 'text'}
    page, outer = ui.create(ui.panel{layout = {grow_width = 1, grow_height = 1}, kind(args)})
    box = page.child[1]
    tick()
  end
  function top(c) while c.parent do c = c.parent end return c end
  function list() local s = find(top(page), 'options_scroll') return s and s.parent end
  -- Every list root under the screen, in the order they were made.
  function lists()
    local found, pending = {}, {top(page)}
    while #pending > 0 do
      local c = table.remove(pending, 1)
      if c.name == 'options_scroll' then found[#found + 1] = c.parent end
      for _, child in ipairs(c.child or {}) do pending[#pending + 1] = child end
    end
    return found
  end
  function said()
    local out = {}
    for _, e in ipairs(heard) do
      local parts = {}
      if e.index_list then parts[#parts + 1] = '{' .. table.concat(e.index_list, ',') .. '}' end
      for _, k in ipairs{'index', 'text', 'value', 'by_ui', 'checked'} do
        if e[k] ~= nil then parts[#parts + 1] = k .. '=' .. tostring(e[k]) end
      end
      if e.ui ~= nil then parts[#parts + 1] = e.ui == box and 'ui' or 'other ui' end
      out[#out + 1] = table.concat(parts, ' ')
    end
    heard = {}
    return table.concat(out, '; ')
  end
)";

// Runs the script of helpers in its constructor, so `make`, `list`, `lists` and `said` exist
// before a test's first line. A test then presses or moves through `input`, lets frames pass, and
// reads back either what the script said or what the controls hold. The arguments called `control`
// are Lua expressions, evaluated anew at each call, so "list()" follows a list that was removed
// and made again.
struct SelectState : LibraryState {
  explicit SelectState(testing_support::Setup setup = {}) : LibraryState(std::move(setup)) { run(kSelect); }

  // Opening and closing take effect over frames, not within the press, so the tests let a few pass
  // before they read `show` or a rectangle.
  void frames(int n) {
    for (int i = 0; i < n; ++i) driver->frame(16);
  }
  // The parentheses let a whole expression, such as lists()[2], stand before the field access.
  std::string id(const std::string& control) { return eval("tostring((" + control + ").id)"); }
  // A control without a rectangle gives a default Rect, so the comparison in the test fails
  // instead of an empty optional being dereferenced.
  host::Rect rect(const std::string& control) { return controls.rect(id(control)).value_or(host::Rect{}); }

  // The colours of the box at `control`: background, text, triangle.
  std::string box_colours(const std::string& control) {
    // Strings come back from `read` with their quotes, and the three parts are joined by one space
    // each. Expected values must be built in the same form and order.
    return read("find(" + control + ", 'select_background')", "color") + " " +
           read("find(" + control + ", 'select_text')", "font.color") + " " +
           read("find(" + control + ", 'select_triangle')", "color");
  }
  // Row i of the list: its background and its text colour.
  std::string row(int i) {
    // Lua counts from 1, and so does i. Backgrounds and labels lie in two separate containers, so
    // the same index has to be applied to both.
    const std::string at = "[" + std::to_string(i) + "]";
    return read("find(list(), 'options_color').child" + at, "color") + " " +
           read("find(list(), 'options_label').child" + at, "font.color");
  }
  // The order is x, y, width, height; tests compare the whole vector or pick the height as element
  // 3.
  std::vector<double> list_rect() {
    const auto r = rect("list()");
    return {r.x, r.y, r.width, r.height};
  }
  // The rectangle of the n-th list made.
  std::vector<double> rect_of_list(int n) {
    const auto r = rect("lists()[" + std::to_string(n) + "]");
    return {r.x, r.y, r.width, r.height};
  }
  // Counts the recorded writes that went to the list or to anything below it. The record is not
  // cleared here, so a test that wants one stretch of time calls clear_record() first.
  size_t writes_to_list() {
    const std::string list_id = id("list()");
    size_t n = 0;
    for (const auto& w : controls.writes()) {
      // Climbs from the written control through its parents. Reaching the list counts the write
      // once and stops; an empty parent id or a control that can't be found ends the climb
      // uncounted. A write to a row's label thus counts, one to the box does not.
      for (std::string at = w.id; !at.empty();) {
        if (at == list_id) {
          ++n;
          break;
        }
        const auto* node = controls.find(at);
        if (!node) break;
        at = node->parent;
      }
    }
    return n;
  }

  // Built after the LibraryState base, whose state, controls and screen it refers to, and before
  // the constructor's body runs.
  host::InputInjector input{*state, controls, stand_ins.screen};
};

// Colours of the default theme.
constexpr const char* kBackground = R"("#0E0E0E")";
// Nine characters with its quotes, which is the length that the opening test cuts from the front
// of box_colours to compare the background alone.
constexpr const char* kAccent = R"("#08858C")";

// The rows pin down which state wins. Disabled beats both focus and hover; focus turns a real text
// to the background colour, while hover keeps it primary; a placeholder stays secondary even with
// focus. A style replaces the accent, so it shows under the pointer and leaves the resting box
// unchanged.
TEST(SelectButton, ColoursByState) {
  struct Case {
    const char* props;
    bool hovered;
    std::string colours;  // background, text, triangle
    const char* shown;
  };
  const std::string primary = R"("#CCCCCC")", secondary = R"("#7A7A7A")", disabled = R"("#3C3C3C")";
  // Missing and empty text both bring up the placeholder. A text that merely equals the default
  // placeholder is still a text, so it gets the primary colour.
  const Case cases[] = {
      {"{text = 'a'}", false, std::string(kBackground) + " " + primary + R"( "#494949")", "\"a\""},
      {"{}", false, std::string(kBackground) + " " + secondary + " " + secondary, "\"请选择\""},
      {"{text = '', placeholder = 'pick'}", false, std::string(kBackground) + " " + secondary + " " + secondary,
       "\"pick\""},
      {"{text = '请选择'}", false, std::string(kBackground) + " " + primary + R"( "#494949")", "\"请选择\""},
      {"{text = 'a', focus = true}", false, std::string(kAccent) + " " + kBackground + " " + kBackground, "\"a\""},
      {"{text = 'a'}", true, std::string(kAccent) + " " + primary + " " + primary, "\"a\""},
      {"{focus = true}", false, std::string(kAccent) + " " + secondary + " " + secondary, "\"请选择\""},
      {"{text = 'a', disabled = true, focus = true}", true,
       std::string(kBackground) + " " + disabled + " " + disabled, "\"a\""},
      {"{text = 'a', style = 'color_regular_1'}", true, R"("#589B39" )" + primary + " " + primary, "\"a\""},
      {"{text = 'a', style = 'color_regular_1'}", false, std::string(kBackground) + " " + primary + R"( "#494949")",
       "\"a\""},
  };
  for (const auto& c : cases) {
    SelectState t;
    // The props are a Lua table constructor, so the layout can be added to the table before Button
    // receives it. Each case has a state of its own, so no hover or focus carries over.
    t.run(std::string("local p = ") + c.props + " p.layout = {position = {0, 0}} b = ui.create(Button(p)) tick()");
    // A box for 'a' is 7 + 40 = 47 wide and 18 + 6 = 24 high at the origin, so (20, 10) lies
    // inside it.
    if (c.hovered) t.input.move(20, 10);
    EXPECT_EQ(t.box_colours("b"), c.colours) << c.props << (c.hovered ? " hovered" : "");
    EXPECT_EQ(t.read("find(b, 'select_text')", "text"), c.shown) << c.props;
  }
}

TEST(SelectButton, NaturalSizeFocusEventsAndTheme) {
  SelectState t;
  t.run(R"(
    said_box = {}
    b, bb = ui.create(Button{text = 'abcd', bind = {text = 'text', placeholder = 'ph'}, layout = {position = {0, 0}},
      on_focus = function(e) said_box[#said_box + 1] = 'on ' .. tostring(e.ui == b) end,
      on_focus_lose = function(e) said_box[#said_box + 1] = 'off ' .. tostring(e.ui == b) end})
    tick())");
  auto r = t.rect("b");
  // Four characters of 7 pixels make 28, so the box is 68 x 24.
  EXPECT_EQ(std::vector<double>({r.width, r.height}), std::vector<double>({28 + 40, 18 + 6}))
      << "text + 40 by line + 6";
  // The first press lands in the box and gives it the focus; the second lands on empty screen and
  // takes it away. The handlers append in the order they are called, so the joined string checks
  // the order too.
  t.input.click(10, 10);
  t.input.click(600, 600);
  EXPECT_EQ(t.eval("table.concat(said_box, ', ')"), "on true, off true");
  // The bind names the placeholder `ph`, hence the write to that name. The text has to be emptied
  // first, as a placeholder is shown only without one.
  t.run("bb.text = '' bb.ph = 'other'");
  EXPECT_EQ(t.read("find(b, 'select_text')", "text"), "\"other\"") << "a new placeholder shows at once";
  t.run("themes.change_theme('light')");
  // The theme's colour is a bare string, so quotes are added to match what `read` returns. The box
  // has lost its focus by now, so its resting background is the one to expect.
  EXPECT_EQ(t.read("find(b, 'select_background')", "color"),
            "\"" + t.eval("themes.get_current_theme().background_color") + "\"");
  EXPECT_EQ(t.read("find(b, 'select_text')", "font.color"),
            "\"" + t.eval("themes.get_current_theme().font_color_secondary") + "\"");
}

}  // namespace

namespace {

// Row i's centre in a list below a box at y = 100: the list starts at 130,
// its rows 6 pixels lower, each 24 high.
int row_y(int i) { return 130 + 6 + 24 * (i - 1) + 12; }

// The raw string needs its own delimiter x: the colour ends in a parenthesis followed by a quote,
// which would close a plain raw string early. The same holds for the picked row.
constexpr const char* kPlain = R"x("rgba(0,0,0,0)" "#CCCCCC")x";
constexpr const char* kPicked = R"x("rgba(57,157,163,1.000000)" "#CCCCCC")x";
// Rows in these constants are written as `row` returns them, background first and then text.
constexpr const char* kHovered = R"("#08858C" "#CCCCCC")";
constexpr const char* kDisabledRow = R"("#0E0E0E" "#3C3C3C")";

TEST(Select, OpeningPickingAndClosingByPointer) {
  SelectState t;
  // The three kinds of option: a plain string, a record with a value of its own, and a disabled
  // record.
  t.run("make(Select, {options = {'a', {text = 'b', value = 2}, {text = 'c', disabled = true}}})");
  EXPECT_EQ(t.eval("list() == nil"), "true") << "no list before the first focus";
  EXPECT_EQ(t.read("find(box, 'select_text')", "text"), "\"请选择\"");
  // Presses inside the box, which covers 100 to 300 by 100 to 130, and waits until `show` can be
  // read. The same press on an open select closes it, so each use must start from a closed list.
  auto open = [&] {
    t.input.click(150, 115);
    t.frames(3);
    return t.read("list()", "show");
  };
  EXPECT_EQ(open(), "true");
  EXPECT_EQ(t.box_colours("box").substr(0, 9), kAccent) << "the box is focused while open";
  // Row 2's centre is 130 + 6 + 24 + 12 = 172.
  t.input.click(120, row_y(2));
  EXPECT_EQ(t.eval("said()"), "index=2 text=b value=2 by_ui=true ui");
  t.frames(3);
  EXPECT_EQ(t.read("list()", "show"), "false") << "a pick closes the list";
  EXPECT_EQ(t.read("find(box, 'select_text')", "text"), "\"b\"");

  EXPECT_EQ(open(), "true");
  EXPECT_EQ(t.row(2), kPicked);
  // The list must close even though nothing changed, so an empty `said()` alone would not prove
  // that the press reached a row.
  t.input.click(120, row_y(2));
  t.frames(3);
  EXPECT_EQ(t.eval("said()"), "") << "the picked row again: no change";
  EXPECT_EQ(t.read("list()", "show"), "false");

  // Three ways to close without picking. Option b stays picked throughout, so the box shows a real
  // text in the primary colour once the focus is gone; with the focus it would have the background
  // colour.
  struct Closing {
    const char* what;
    int x, y;
  } closings[] = {{"a disabled row", 120, row_y(3)}, {"elsewhere", 900, 600}, {"the box again", 150, 115}};
  for (const auto& c : closings) {
    EXPECT_EQ(open(), "true") << c.what;
    t.input.click(c.x, c.y);
    t.frames(3);
    EXPECT_EQ(t.read("list()", "show"), "false") << c.what;
    EXPECT_EQ(t.eval("said()"), "") << c.what;
    EXPECT_EQ(t.read("find(box, 'select_text')", "font.color"), "\"#CCCCCC\"") << c.what << ": not focused";
  }
  EXPECT_EQ(open(), "true");
  // A plain string serves as both text and value in the payload, unlike option b, which reported
  // 2.
  t.input.click(120, row_y(1));
  EXPECT_EQ(t.eval("said()"), "index=1 text=a value=a by_ui=true ui");
}

// Writes from code are reported with by_ui=false, and only when the resulting index differs from
// the one before. `said()` empties the record as it reads, so each check sees just what came since
// the last.
TEST(Select, IndexWrittenByCode) {
  SelectState t;
  t.run("make(Select, {options = {'a', 'b', 'c'}, index = 2})");
  EXPECT_EQ(t.eval("said()"), "index=2 text=b value=b by_ui=false ui") << "once at creation";
  // The old page is removed first, since `make` overwrites the globals and would leave it on the
  // screen under the new one.
  t.run("page:remove() make(Select, {options = {'a', 'b', 'c'}, index = 0})");
  EXPECT_EQ(t.eval("said()"), "") << "0 at creation says nothing";
  // The cases run in order on one select, each starting from the index left by the one before.
  // With three options, 5 becomes 3, so writing 3 next is no change; -1 becomes 0, and 2.5 becomes
  // 2. Replacing the options says nothing: index 2 then shows 'y', and with a single option left
  // it points past the end and the placeholder appears.
  struct Case {
    const char* write;
    const char* heard;
    const char* shown;
  } cases[] = {
      {"outer.index = 5", "index=3 text=c value=c by_ui=false ui", "\"c\""},
      {"outer.index = 3", "", "\"c\""},
      {"outer.index = -1", "index=0 by_ui=false ui", "\"请选择\""},
      {"outer.index = 0", "", "\"请选择\""},
      {"outer.index = 2.5", "index=2 text=b value=b by_ui=false ui", "\"b\""},
      {"outer.options = {'x', 'y'}", "", "\"y\""},
      {"outer.options = {'x'}", "", "\"请选择\""},
      {"outer.options = nil", "", "\"请选择\""},
  };
  for (const auto& c : cases) {
    t.run(c.write);
    EXPECT_EQ(t.eval("said()"), c.heard) << c.write;
    EXPECT_EQ(t.read("find(box, 'select_text')", "text"), c.shown) << c.write;
  }
}

// Until the first opening there is no list at all, so the first half asks whether list() is nil.
// Once a list has been made it outlives its closing, and the later checks read `show` instead.
TEST(Select, ADisabledSelectDoesNotOpen) {
  SelectState t;
  t.run("make(Select, {options = {'a', 'b'}, disabled = true})");
  t.input.click(150, 115);
  t.frames(3);
  EXPECT_EQ(t.eval("list() == nil"), "true");
  t.run("outer.disabled = false");
  t.input.click(900, 600);  // the box took the focus while disabled: this press takes it away
  t.input.click(150, 115);
  t.frames(3);
  EXPECT_EQ(t.read("list()", "show"), "true");
  // The list is open at this point, which is the condition for the next three checks: neither the
  // write nor a press on the box closes it, only a press elsewhere.
  t.run("outer.disabled = true");
  t.frames(3);
  EXPECT_EQ(t.read("list()", "show"), "true") << "disabling leaves an open list open";
  t.input.click(150, 115);
  t.frames(3);
  EXPECT_EQ(t.read("list()", "show"), "true") << "a click on the disabled box does nothing";
  t.input.click(900, 600);
  t.frames(3);
  EXPECT_EQ(t.read("list()", "show"), "false") << "until the focus is lost";
  t.input.click(150, 115);
  t.frames(3);
  EXPECT_EQ(t.read("list()", "show"), "false") << "its list made before, a disabled select stays closed";
}

TEST(OptionList, RectangleByRoomAndWidth) {
  struct Case {
    const char* name;
    // A count of -1 stands for one option of 30 characters; 0 or more gives that many one-letter
    // options.
    int x, y, rows;
    const char* width;
    std::vector<double> rect;
  };
  // A list is 24 per row + 12 high and, on auto, 7 per character + 16 wide: two one-letter rows
  // give 23 x 60. It keeps 10 pixels from the screen's edges, so on the right x is 1280 - 10 - 23
  // = 1247. Forty rows would need 972; below y = 130 there is room for 720 - 10 - 130 = 580, and
  // above a box at 600 for 590.
  const Case cases[] = {
      {"below", 100, 100, 2, "auto", {100, 130, 23, 60}},
      {"above", 100, 680, 2, "auto", {100, 620, 23, 60}},
      {"grow takes the box's width", 100, 100, 2, "grow", {100, 130, 200, 60}},
      {"right edge", 1250, 100, 2, "auto", {1247, 130, 23, 60}},
      {"left edge", 4, 100, 2, "auto", {10, 130, 23, 60}},
      {"too long: scrolls below", 100, 100, 40, "auto", {100, 130, 23, 580}},
      {"too long: scrolls above", 100, 600, 40, "auto", {100, 10, 23, 590}},
      {"empty", 100, 100, 0, "auto", {100, 130, 0, 12}},
      {"wider than the box", 100, 100, -1, "auto", {100, 130, 30 * 7 + 16, 36}},
  };
  for (const auto& c : cases) {
    SelectState t;
    // Each text is a single lowercase letter, from 'b' at i = 1 to 'z' at 25 and 'a' at 26, so the
    // widest row stays one character wide however many there are.
    const std::string options = c.rows >= 0 ? "(function() local o = {} for i = 1, " + std::to_string(c.rows) +
                                                  " do o[i] = string.char(96 + i % 26 + 1) end return o end)()"
                                            : "{string.rep('a', 30)}";
    t.run("make(Select, {options = " + options + ", options_width = '" + c.width + "'}, " +
          std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    // Five pixels into the box keeps the press on the screen at the right edge: 1250 + 5 is below
    // 1280, while the 50 used by other tests would be past it.
    t.input.click(c.x < 0 ? 0 : c.x + 5, c.y + 15);
    t.frames(4);
    EXPECT_EQ(t.list_rect(), c.rect) << c.name;
  }
}

TEST(OptionList, RowColoursHoverAndARisingZIndex) {
  SelectState t;
  t.run("make(Select, {options = {'a', 'b', {text = 'c', disabled = true}}, index = 2})");
  t.input.click(150, 115);
  t.frames(3);
  EXPECT_EQ(t.row(1), kPlain);
  EXPECT_EQ(t.row(2), kPicked);
  EXPECT_EQ(t.row(3), kDisabledRow);
  // The pointer moves from row to row within one open list, so the second case also proves that
  // row 1 drops its highlight when left. Picked and disabled rows keep their colours under the
  // pointer.
  struct Hover {
    int row;
    std::vector<std::string> rows;
  } hovers[] = {{1, {kHovered, kPicked, kDisabledRow}},
                {2, {kPlain, kPicked, kDisabledRow}},
                {3, {kPlain, kPicked, kDisabledRow}}};
  for (const auto& h : hovers) {
    t.input.move(120, row_y(h.row));
    EXPECT_EQ((std::vector<std::string>{t.row(1), t.row(2), t.row(3)}), h.rows) << "hovering row " << h.row;
  }
  t.run("outer.style = 'color_regular_1'");
  // The pointer was last on row 3, so this is a fresh entry into row 1 and paints it with the new
  // style.
  t.input.move(120, row_y(1));
  EXPECT_EQ(t.row(1), R"("#589B39" "#CCCCCC")") << "the style is the accent";
  // Read before closing, for comparison with the second showing of the same list.
  const double first = std::stod(t.read("list()", "z_index"));
  t.input.click(900, 600);
  t.frames(3);
  t.input.click(150, 115);
  t.frames(5);
  EXPECT_GT(std::stod(t.read("list()", "z_index")), first) << "each showing lies above the last";
  EXPECT_EQ(t.read("list()", "opacity"), "1");
  t.run("themes.change_theme('light')");
  EXPECT_EQ(t.read("find(list(), 'options_label').child[1]", "font.color"),
            "\"" + t.eval("themes.get_current_theme().font_color_primary") + "\"");
  // Cuts at the first space, which leaves the background alone; neither colour has a space within
  // it.
  EXPECT_EQ(t.row(3).substr(0, t.row(3).find(' ')),
            "\"" + t.eval("themes.get_current_theme().background_color") + "\"");
}

// Inside the editor each view has a root of its own.
TEST(Select, TheListIsMadeAgainWhenTheRootChanges) {
  SelectState t({.info = {.kind = host::StateKind::editor, .main_map_name = "common"}});
  t.run("make(Select, {options = {'a', 'b'}}) "
        "view1 = ui.create(ui.panel{layout = {grow_width = 1, grow_height = 1}}) "
        "view2 = ui.create(ui.panel{layout = {grow_width = 1, grow_height = 1}}) tick()");
  // Set before the press, as the list is made on opening and goes into the root that the box has
  // then.
  t.stand_ins.editor.set_root(t.id("box"), t.id("view1"));
  t.input.click(150, 115);
  t.frames(3);
  EXPECT_EQ(t.eval("#view1.child"), "1") << "the list lies in the box's root";
  t.run("first = view1.child[1]");
  t.input.click(900, 600);
  t.frames(3);
  // The root changes while the list is closed; the next opening has to notice it, drop the list in
  // view1 and make one in view2.
  t.stand_ins.editor.set_root(t.id("box"), t.id("view2"));
  t.input.click(150, 115);
  t.frames(3);
  EXPECT_EQ(t.eval("#view1.child .. ' ' .. #view2.child"), "0 1") << "made again in the new root";
  EXPECT_EQ(t.read("view2.child[1]", "show"), "true");
  t.input.click(900, 600);
  t.frames(3);
  t.input.click(150, 115);
  t.frames(3);
  EXPECT_EQ(t.eval("#view2.child"), "1") << "the same root keeps its list";
  t.run("box:remove()");
  EXPECT_EQ(t.eval("#view2.child"), "0") << "the list goes with its select";
}

TEST(OptionList, TheLoopWritesNothingWhileStillAndFollowsAMovedBox) {
  SelectState t;
  t.run("make(Select, {options = {'a', 'b'}, options_width = 'grow'})");
  t.input.click(150, 115);
  t.frames(4);
  // The frames before this let the opening finish, so its own writes are not counted among those
  // of the still list.
  t.controls.clear_record();
  t.frames(10);
  EXPECT_EQ(t.writes_to_list(), 0u) << "eight rounds of the loop";
  // As a dragged or scrolled page moves it, past the framework.
  auto position = std::make_shared<host::ControlTable>();
  position->list = {300.0, 200.0};
  auto layout = std::make_shared<host::ControlTable>();
  layout->fields["position"] = position;
  // Writes straight to the host's controls, so no script code hears of the move and only the
  // loop's own look at the box can find it. The expected list starts at 200 + 30 = 230 and is as
  // wide as the box.
  t.controls.set(t.id("box"), "layout", layout);
  t.frames(3);
  EXPECT_EQ(t.list_rect(), (std::vector<double>{300, 230, 200, 60})) << "the list follows its box";
}

TEST(MultiSelect, RowClicksToggleTheCallersRecordsAndTheListReopens) {
  SelectState t;
  // The records are kept in a global so that the test can read afterwards what the select wrote
  // into them.
  t.run(R"(records = {{text = 'a'}, {text = 'b', selected = true}, {text = 'c', disabled = true}}
           make(Multi, {options = records, text = ''}))");
  EXPECT_EQ(t.read("find(box, 'select_text')", "text"), "\"请选择\"");
  EXPECT_EQ(t.box_colours("box"), std::string(kBackground) + R"( "#7A7A7A" "#7A7A7A")");
  t.input.click(150, 115);
  t.frames(3);
  ASSERT_EQ(t.read("list()", "show"), "true");
  EXPECT_EQ(t.row(2), kPicked) << "a selected record";
  // Reads whether row i's check mark is shown; the mark is the first child of the row's entry in
  // options_check.
  const auto mark = [&](int i) { return t.read("find(list(), 'options_check').child[" + std::to_string(i) + "].child[1]", "show"); };
  EXPECT_EQ(mark(1), "false");
  // The log is compared as a whole below, so lines from creation and opening have to go first.
  t.logs.clear();
  t.input.click(110, row_y(1));
  EXPECT_EQ(t.eval("said()"), "index=1 checked=true");
  EXPECT_EQ(t.lines(host::Level::info),
            (std::vector<std::string>{"options on click set focus true", " in multi select index 1 true",
                                      "check box click 1 is true"}));
  t.frames(3);
  EXPECT_EQ(t.read("list()", "show"), "true") << "open again for the next click";
  EXPECT_EQ(mark(1), "true");
  t.input.click(110, row_y(1));
  EXPECT_EQ(t.eval("said()"), "index=1 checked=false");
  t.frames(3);
  t.input.click(110, row_y(3));
  t.frames(3);
  EXPECT_EQ(t.eval("said()"), "") << "a disabled row";
  EXPECT_EQ(t.read("list()", "show"), "false") << "closed by the press outside the box";
  // Here a write to the index toggles that record rather than picking it, so writing 2 twice
  // switches it on and off again. Zero and negative numbers do nothing, and 9 becomes 3, the last
  // record, which is toggled although it is disabled.
  struct Case {
    const char* write;
    const char* heard;
  } cases[] = {{"outer.index = 2", "index=2 checked=true"},
               {"outer.index = 2", "index=2 checked=false"},
               {"outer.index = 0", ""},
               {"outer.index = -3", ""},
               {"outer.index = 9", "index=3 checked=true"}};
  for (const auto& c : cases) {
    t.run(c.write);
    EXPECT_EQ(t.eval("said()"), c.heard) << c.write;
  }
  // Record 1 was clicked twice, record 2 written twice and record 3 written once, so only the
  // third ends up checked.
  EXPECT_EQ(t.eval("tostring(records[1].checked) .. tostring(records[2].checked) .. tostring(records[3].checked)"),
            "falsefalsetrue");
  EXPECT_EQ(t.read("find(box, 'select_text')", "text"), "\"请选择\"") << "the box keeps the caller's text";
  t.run("outer.disabled = true");
  t.input.click(150, 115);
  t.frames(3);
  EXPECT_EQ(t.read("list()", "show"), "false");
}

// A tree of options: row 2 holds 2.1 (holding 2.1.1), 2.2 and a disabled
// 2.3; row 3 is disabled with sub-options of its own.
constexpr const char* kTree = R"(
  tree = {{text = 'one'},
          {text = 'two', sub_options = {{text = '2.1', sub_options = {{text = '2.1.1'}}}, {text = '2.2'},
                                        {text = '2.3', disabled = true}}},
          {text = 'three', disabled = true, sub_options = {{text = 'x'}}}}
  make(Layers, {options = tree})
)";

// Starts with the tree's top list open. The base has already defined `make`, which the tree's
// script calls.
struct CascadeState : SelectState {
  CascadeState() {
    run(kTree);
    input.click(150, 115);
    frames(4);
  }
  // One word per list under the screen, so "true true" means the top list and a single sub list,
  // both shown.
  std::string shown_lists() {
    return eval("(function() local s = {} for _, l in ipairs(lists()) do s[#s + 1] = tostring(l.show) end "
                "return table.concat(s, ' ') end)()");
  }
};

TEST(CascadeSelect, AClickReportsTheRowThenEveryDescendantDepthFirst) {
  CascadeState t;
  ASSERT_EQ(t.shown_lists(), "true");
  // The top list: 5 characters and the room for mark and triangle wide.
  EXPECT_EQ(t.rect_of_list(1), (std::vector<double>{100, 130, 5 * 7 + 57, 3 * 24 + 12}));
  t.logs.clear();
  // index_list is the path of row numbers from the top, so {2,1,1} is the first row under 2.1.
  t.input.click(120, row_y(2));
  EXPECT_EQ(t.eval("said()"),
            "{2} checked=true; {2,1} checked=true; {2,1,1} checked=true; {2,2} checked=true; {2,3} checked=true");
  EXPECT_EQ(t.lines(host::Level::info), std::vector<std::string>{"options on click set focus true"});
  EXPECT_EQ(t.eval("tostring(tree[2].sub_options[1].sub_options[1].checked) .. ' ' .. "
                   "tostring(tree[2].sub_options[3].checked)"),
            "true true") << "the caller's records, disabled ones too";
  t.frames(4);
  EXPECT_EQ(t.eval("lists()[1].show"), "true") << "the list stays open";
  // A row without sub-options reports only itself.
  t.input.click(120, row_y(1));
  EXPECT_EQ(t.eval("said()"), "{1} checked=true");
  t.frames(4);
  t.input.click(120, row_y(3));
  t.frames(4);
  EXPECT_EQ(t.eval("said()"), "") << "a disabled row says nothing";
  EXPECT_EQ(t.eval("lists()[1].show"), "false") << "its click is a press elsewhere: the list closes";
}

TEST(CascadeSelect, HoveringOpensOneSubListBesideItsRow) {
  CascadeState t;
  t.input.move(120, row_y(2));
  // The sub list appears some frames after the pointer enters the row, so the count is taken only
  // then.
  t.frames(4);
  ASSERT_EQ(t.shown_lists(), "true true");
  // The parent is 5 * 7 + 57 = 92 wide, so the sub list begins at 100 + 92 = 192. Row 2 starts at
  // 130 + 6 + 24 = 160, and less the 6 pixels above a first row that gives 154.
  EXPECT_EQ(t.rect_of_list(2), (std::vector<double>{192, 154, 3 * 7 + 57, 3 * 24 + 12}))
      << "right of its parent, its first row level with row 2";
  EXPECT_EQ(t.read("find(lists()[1], 'options_color').child[2]", "color"), "\"#08858C\"");
  t.input.move(220, 154 + 6 + 24 + 12);  // onto 2.2 in the sub list
  EXPECT_EQ(t.read("find(lists()[1], 'options_color').child[2]", "color"), "\"#08858C\"")
      << "the row whose sub list is in use stays highlighted";
  t.input.click(220, 154 + 6 + 24 + 12);
  EXPECT_EQ(t.eval("said()"), "{2,2} checked=true");
  EXPECT_EQ(t.eval("tostring(tree[2].checked)"), "nil") << "the parent row is left as it was";
  t.input.move(220, 154 + 6 + 12);  // onto 2.1, which has a sub list of its own
  t.frames(4);
  EXPECT_EQ(t.shown_lists(), "true true true");
  // The third list begins where the second ends, at 192 + 78 = 270, so x = 300 is inside it. Its
  // single row is level with 2.1.
  t.input.click(300, 154 + 6 + 12);  // 2.1.1
  EXPECT_EQ(t.eval("said()"), "{2,1,1} checked=true");
  t.input.move(120, row_y(1));
  t.frames(2);
  EXPECT_EQ(t.eval("#lists()"), "1") << "entering another row removes the sub lists";
  // Row 3 does have sub-options in the tree; being disabled is what keeps them from opening.
  t.input.move(120, row_y(3));
  t.frames(2);
  EXPECT_EQ(t.eval("#lists()"), "1") << "a disabled row opens none";
}

TEST(CascadeSelect, SubListsNearTheScreensEdges) {
  SelectState t;
  t.run(kTree);
  // The tree's script has already made a select at (100, 100); its page goes, and the same `tree`
  // serves a box whose lower edge, 690 + 30, is the screen's.
  t.run("page:remove() make(Layers, {options = tree}, 1100, 690)");
  t.input.click(1150, 705);
  t.frames(4);
  t.input.move(1110, 606 + 6 + 24 + 12);  // row 2 of the list above the box
  t.frames(4);
  EXPECT_EQ(t.rect_of_list(1), (std::vector<double>{1100, 690 - 84, 92, 84})) << "above the box";
  // The sub list starts one parent's width to the left, at 1008. Two rows down the parent is 606 +
  // 48 = 654, and 84 less puts the top at 570.
  EXPECT_EQ(t.rect_of_list(2), (std::vector<double>{1100 - 92, 606 + 2 * 24 - 84, 78, 84}))
      << "left of its parent, its bottom at row 2's";
}

// Hiding the list and being open are separate states here, which is why it takes two presses, not
// one, to see the new options.
TEST(CascadeSelect, NewOptionsWhileOpenHideTheListButLeaveItOpen) {
  CascadeState t;
  t.run("outer.options = {{text = 'new'}}");
  t.frames(2);
  EXPECT_EQ(t.eval("lists()[1].show"), "false");
  t.input.click(150, 115);
  t.frames(4);
  EXPECT_EQ(t.eval("lists()[1].show"), "false") << "this click turns open off";
  t.input.click(150, 115);
  t.frames(4);
  EXPECT_EQ(t.eval("lists()[1].show"), "true");
  EXPECT_EQ(t.rect_of_list(1)[3], 24 + 12) << "one row, no scrolling";
}

TEST(CascadeSelect, OptionsThatContainThemselvesOrNestTooDeeplyEndInAnError) {
  // Each snippet leaves its options in the global `opts`. The first is a record that is its own
  // child, so a walk over it would never end; the second is a chain of 300 records, finite but too
  // deep.
  struct Case {
    const char* options;
    const char* error;
  } cases[] = {
      {"loop = {text = 'loop'} loop.sub_options = {loop} opts = {loop}", "options contain themselves"},
      {"local r = {text = 'deep'} opts = {r} for i = 1, 300 do local c = {text = 'c'} r.sub_options = {c} r = c end",
       "options nested too deeply"},
  };
  for (const auto& c : cases) {
    SelectState t;
    t.run(std::string(c.options) + " make(Layers, {options = opts})");
    t.input.click(150, 115);
    t.frames(4);
    t.input.click(120, row_y(1));
    const auto errors = t.lines(host::Level::error);
    // Stops the case here if nothing was logged, since front() on an empty vector is undefined.
    ASSERT_FALSE(errors.empty()) << c.error;
    EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
    // "{1} checked=true" is exactly 16 characters; cutting there ignores descendants reported
    // before the walk gave up.
    EXPECT_EQ(t.eval("said():sub(1, 16)"), "{1} checked=true") << "the row itself was reported";
    t.input.click(120, row_y(1));
    // The log is not cleared between the presses, so 2 means one error from each and shows that
    // the second press was still handled.
    EXPECT_EQ(t.lines(host::Level::error).size(), 2u) << "the state goes on: " << c.error;
  }
}

}  // namespace
