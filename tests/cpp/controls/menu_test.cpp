// Menus in the headless host: the panel's groups and width, entry rows
// with check marks, disabled entries and sub menus on the virtual clock,
// context menus closing by an outside click or a choice, and the menu bar.
#include <string>
#include <utility>

#include "controls/library_test_state.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// panel_of(entries) puts a menu panel at (100, 100); bar_of(entries) a menu
// bar at (50, 20); `said()` lists the choices heard; `layers(name)` the
// controls of that name under the screen's root, in order.
constexpr const char* kMenu = R"(
  Menu = require 'Res/appui/ui/script/components/menu/menu'
  heard = {}
  function note(e)
    local item = e.item or e.data
    heard[#heard + 1] = tostring(item and item.text) .. (item and item.checked ~= nil and (' ' .. tostring(item.checked)) or '')
  end
  function said() local s = table.concat(heard, '; ') heard = {} return s end
  function top(c) while c.parent do c = c.parent end return c end
  function layers(name)
    local found, pending = {}, {top(page)}
    while #pending > 0 do
      local c = table.remove(pending, 1)
      if c.name == name and not c.removed then found[#found + 1] = c end
      for _, child in ipairs(c.child or {}) do pending[#pending + 1] = child end
    end
    return found
  end
  function panel_of(entries)
    page, outer = ui.create(ui.panel{layout = {grow_width = 1, grow_height = 1},
      Menu.appui_menu_panel{data = entries, on_click = note, bind = {data = 'data'},
                            layout = {position = {100, 100}}}})
    panel = page.child[1]
    tick()
  end
  function bar_of(entries)
    page, outer = ui.create(ui.panel{layout = {grow_width = 1, grow_height = 1},
      Menu.appui_menu{data = entries, on_click = note, layout = {position = {50, 20}}}})
    bar = page.child[1]
    tick()
  end
  -- The entry rows of a panel (or of anything holding one), in order.
  function rows(c)
    local out = {}
    local function walk(x)
      if x.name == 'appui_menu_item' then out[#out + 1] = x end
      for _, child in ipairs(x.child or {}) do walk(child) end
    end
    walk(c)
    return out
  end
  function group_rows()
    local out = {}
    for i, g in ipairs(find(panel, 'group_array').child) do out[i] = #find(g, 'item_array').child end
    return table.concat(out, ',')
  end
  function at(c) local x, y, w, h = c:rect() return string.format('%d %d', x + w // 2, y + h // 2) end
  function box(c) local x, y, w, h = c:rect() return string.format('%d %d %d %d', x // 1, y // 1, w // 1, h // 1) end
  function icon_image(row, name) local i = find(row, name) return i.child[1] and i.child[1].image end
)";

// Loads the Lua helpers of kMenu into a fresh library state before a test body runs. The base
// class is constructed first, so state, controls and stand_ins exist when the injector below is
// initialised from them; the constructor's body, which runs the script, comes after both.
struct MenuState : LibraryState {
  MenuState() { run(kMenu); }
  host::InputInjector input{*state, controls, stand_ins.screen};
  // Takes a Lua expression rather than a name and measures the control at the moment of the call.
  // The Lua function at answers with two whole numbers split by a space: a control at x 100, y 40,
  // 80 wide and 30 high gives "140 55", so the pair {140, 55}. The helpers below ask again on each
  // call, since a layout change makes an earlier pair stale.
  std::pair<int, int> centre(const std::string& control) {
    const std::string xy = eval("at(" + control + ")");
    const size_t space = xy.find(' ');
    return {std::stoi(xy.substr(0, space)), std::stoi(xy.substr(space + 1))};
  }
  void click(const std::string& control) {
    const auto [x, y] = centre(control);
    input.click(x, y);
  }
  void hover(const std::string& control) {
    const auto [x, y] = centre(control);
    input.move(x, y);
  }
  // Press and release go out as two events. The point is measured once, before both, so a layout
  // that changes on the press can't shift the release.
  void press(const std::string& control) {
    const auto [x, y] = centre(control);
    input.press(x, y);
    input.release(x, y);
  }
  // A frame moves the clock by 16 ms, so 25 frames are 400 ms and 32 frames are 512 ms; the hover
  // tests count their delays this way.
  void frames(int n) {
    for (int i = 0; i < n; ++i) driver->frame(16);
  }
  // Each group's row count, with "+" where its line shows.
  std::string groups() {
    std::string out;
    const int n = std::stoi(eval("#find(panel, 'group_array').child"));
    // Lua lists begin at 1, hence the bounds. Entries a, line, b make two groups, and the text
    // grows from "1+" to "1+ 1"; a panel without groups leaves it empty.
    for (int i = 1; i <= n; ++i) {
      const std::string group = "find(panel, 'group_array').child[" + std::to_string(i) + "]";
      if (!out.empty()) out += " ";
      out += eval("#find(" + group + ", 'item_array').child");
      // The property arrives as text, and an answer other than exactly "false" adds the plus sign.
      if (read("find(" + group + ", 'group_line')", "show") != "false") out += "+";
    }
    return out;
  }
};

TEST(MenuPanel, Groups) {
  // A line entry closes the group before it. Two lines in a row act as one, a leading line makes
  // no empty group, and a trailing line still shows under the last group; lines alone, like nil
  // data, leave no group at all.
  const std::pair<const char*, const char*> cases[] = {
      {"{{text = 'a'}, {is_line = true}, {is_line = true}, {text = 'b'}}", "1+ 1"},
      {"{{is_line = true}, {text = 'a'}}", "1"},
      {"{{text = 'a'}, {is_line = true}}", "1+"},
      {"{{is_line = true}, {is_line = true}}", ""},
      {"{{text = 'a'}, {text = 'b'}, {is_line = true}, {text = 'c'}}", "2+ 1"},
      {"nil", ""},
  };
  for (const auto& [entries, groups] : cases) {
    // One state per case, because panel_of creates a new page without removing the one before it.
    MenuState t;
    t.run(std::string("panel_of(") + entries + ")");
    EXPECT_EQ(t.groups(), groups) << entries;
  }
}

TEST(MenuPanel, WidthOfTextAndKey) {
  MenuState t;
  // Lua keeps the hole in the list, so b stays at index 4 and the nil at index 3 gets a label
  // without text. The first entry is the longest and decides the width.
  t.run("panel_of({{text = '1111', key = 'ctrl+1'}, {text = 'a'}, nil, {text = 'b', key = 'k'}})");
  EXPECT_EQ(t.eval("find(panel, 'appui_menu_width').child[1].text"), "1111ctrl+1") << "one label, no space";
  EXPECT_EQ(t.eval("find(panel, 'appui_menu_width').child[3].text"), "") << "an absent entry: an empty label";
  // select(3, ...) passes on width and height, and math.floor takes the first of them, the width.
  // The panel is 70 wider than this label, so a label of 64 asks for 134.
  const int label = std::stoi(t.eval("math.floor(select(3, find(panel, 'appui_menu_width').child[1]:rect()))"));
  EXPECT_GT(label, 0);
  EXPECT_EQ(t.eval("math.floor(select(3, panel:rect()))"), std::to_string(label + 70));
}

TEST(MenuPanel, CheckItemsAndDisabledEntries) {
  MenuState t;
  t.run("e = {{text = 'c', checked = false, icon = 'edit'}, {text = 'off', checked = true, disabled = true}} "
        "panel_of(e)");
  EXPECT_EQ(t.eval("icon_image(rows(panel)[1], 'menu_icon')"), "image/icon/编辑-主.png");
  EXPECT_EQ(t.read("find(rows(panel)[2], 'menu_text')", "font.color"), R"("#3C3C3C")");
  // The entry starts unchecked and the callback hears true, so the flag is flipped before the
  // callback runs. The helper note adds the checked value after the text when an entry has one.
  t.click("rows(panel)[1]");
  EXPECT_EQ(t.eval("said()"), "c true");
  // After the tick the row has taken up the changed flag, and the check mark stands in place of
  // the entry's own icon.
  t.run("tick()");
  EXPECT_EQ(t.eval("icon_image(rows(panel)[1], 'menu_icon')"), "image/icon/check.png");
  // said() was emptied by the call above, so a click that got through would show twice: as a new
  // line there and as checked turned to false.
  t.click("rows(panel)[2]");
  EXPECT_EQ(t.eval("said()"), "") << "a disabled check item ignores the click";
  EXPECT_EQ(t.eval("tostring(e[2].checked)"), "true");
}

TEST(MenuPanel, SubMenuAfterHover) {
  MenuState t;
  // Entries at the list positions of another entry make it a sub menu. The entry far has none and
  // serves as a place to rest the pointer.
  t.run("e = {{text = 'sub', {text = 's1'}}, {text = 'dead', disabled = true, {text = 'x'}}, {text = 'far'}} "
        "panel_of(e)");
  t.hover("rows(panel)[1]");
  t.frames(25);  // 400 ms
  // The wait on this other row is 640 ms, longer than the delay of 500 ms. A timer that went on
  // after the pointer had left row 1 would have opened the menu by then.
  t.hover("rows(panel)[3]");
  t.frames(40);
  EXPECT_EQ(t.eval("#layers('appui_context_menu')"), "0") << "400 ms and leaving opens nothing";
  t.hover("rows(panel)[2]");
  t.frames(40);
  EXPECT_EQ(t.eval("#layers('appui_context_menu')"), "0") << "a disabled sub menu entry opens nothing";
  t.hover("rows(panel)[1]");
  // Row 1 was entered anew, so the count starts from zero: 31 frames reach 496 ms, and the next
  // one, at 512 ms, is the first past the delay.
  t.frames(31);  // 496 ms
  EXPECT_EQ(t.eval("#layers('appui_context_menu')"), "0");
  t.frames(1);
  EXPECT_EQ(t.eval("#layers('appui_context_menu')"), "1") << "at 500 ms";
  // box gives x, y, width and height as whole numbers. A row of 100 100 150 30 would put the sub
  // menu at [250,100].
  const std::string row = t.eval("box(rows(panel)[1])");
  int x = 0, y = 0, w = 0, h = 0;
  std::sscanf(row.c_str(), "%d %d %d %d", &x, &y, &w, &h);
  EXPECT_EQ(t.read("find(layers('appui_context_menu')[1], 'context_menu_place')", "layout.position"),
            "[" + std::to_string(x + w) + "," + std::to_string(y) + "]")
      << "at the row's top-right corner";
  // A click opens the sub menu at once; the hover timer still running
  // finds it open and opens no second one.
  t.click("layers('appui_context_menu')[1]");
  EXPECT_EQ(t.eval("#layers('appui_context_menu')"), "0") << "a click outside the sub menu closes it";
  // Leaving the row and entering it again starts a new wait. The click follows before a frame has
  // run, and the 640 ms after it carry the clock past the moment when the timer is due.
  t.hover("rows(panel)[3]");
  t.hover("rows(panel)[1]");
  t.click("rows(panel)[1]");
  EXPECT_EQ(t.eval("#layers('appui_context_menu')"), "1");
  t.frames(40);
  EXPECT_EQ(t.eval("#layers('appui_context_menu')"), "1") << "opened once, however often asked";
}

TEST(ContextMenu, OutsideClickAndChoices) {
  MenuState t;
  // The empty panel is there for its page, which popup_context_menu takes as its first argument.
  // The pointer is moved beforehand because a menu given no position opens where the mouse is.
  t.run("panel_of({}) outside = 0 chosen = {}");
  t.input.move(300, 200);
  t.run("Menu.popup_context_menu(page, {{text = 'one'}, click_outside = function() outside = outside + 1 end}) "
        "tick()");
  EXPECT_EQ(t.read("find(layers('appui_context_menu')[1], 'context_menu_place')", "layout.position"), "[300,200]")
      << "at the mouse";
  t.input.click(1000, 600);
  EXPECT_EQ(t.eval("outside"), "1");
  EXPECT_EQ(t.eval("#layers('appui_context_menu')"), "0");

  t.run("Menu.popup_context_menu(page, {{text = 'file', {text = 'open'}, {text = 'save'}}, position = {10, 10}, "
        "on_click_item = function(e) chosen[#chosen + 1] = e.item.text end}) tick()");
  t.click("rows(layers('appui_context_menu')[1])[1]");
  t.run("tick()");
  EXPECT_EQ(t.eval("#layers('appui_context_menu')"), "2") << "a click opens the sub menu at once";
  // layers searches breadth first, and the sub menu comes second in its list; the second row in it
  // is save.
  t.click("rows(layers('appui_context_menu')[2])[2]");
  // The one callback belongs to the outer menu, yet it hears the entry chosen in the sub menu. A
  // report for file as well would add a second word.
  EXPECT_EQ(t.eval("table.concat(chosen, ' ')"), "save") << "the innermost entry";
  EXPECT_EQ(t.eval("#layers('appui_context_menu')"), "0") << "the whole chain closes";
  int printed = 0;
  // Lua's print puts a tab between its arguments, which is why the text holds one. The sub menu
  // and its parent each log the line, so the count is 2 although the callback ran once.
  for (const auto& line : t.logs.lines()) printed += line.printed && line.text == "item\tsave" ? 1 : 0;
  EXPECT_EQ(printed, 2) << "each menu of the chain prints the choice";
}

TEST(MenuBar, Sequences) {
  MenuState t;
  t.run("file = {text = 'File', {text = 'new'}, {text = 'open'}} "
        "bar_of({file, {text = 'Edit', {text = 'undo'}}, {text = 'Help'}})");
  auto button = [](int i) { return "find(bar.child[" + std::to_string(i) + "], 'menu_button_face')"; };
  // Layers are numbered by the order of opening, not by the buttons: Edit opens first and is panel
  // 1, File comes second and is panel 2. Closing hides a layer through show and leaves it in
  // place, so the numbers hold to the end of the test.
  auto panel = [](int i) { return "layers('appui_menu_layer')[" + std::to_string(i) + "]"; };
  t.press(button(2));
  t.run("tick()");
  EXPECT_EQ(t.eval("#layers('appui_menu_layer')"), "1");
  EXPECT_EQ(t.read(panel(1), "show"), "true");
  {
    // The panel hangs from the button's lower left corner: a button of 90 20 40 30 puts it at
    // [90,50].
    const std::string b = t.eval("box(bar.child[2].child[1])");
    int x = 0, y = 0, w = 0, h = 0;
    std::sscanf(b.c_str(), "%d %d %d %d", &x, &y, &w, &h);
    EXPECT_EQ(t.read(panel(1), "layout.position"), "[" + std::to_string(x) + "," + std::to_string(y + h) + "]");
  }
  // Kept before File opens, because the panel opened later has to lie above this one.
  const std::string first_z = t.read(panel(1), "z_index");
  // No press is needed here: with one menu of the bar open, hovering another button switches to
  // it.
  t.hover(button(1));
  t.run("tick()");
  EXPECT_EQ(t.read(panel(1), "show"), "false") << "moving along the bar closes the second";
  EXPECT_EQ(t.read(panel(2), "show"), "true") << "and opens the first";
  EXPECT_GT(std::stoi(t.read(panel(2), "z_index")), std::stoi(first_z));
  t.press(button(1));
  t.frames(3);
  EXPECT_EQ(t.read(panel(2), "show"), "false") << "a second press closes";
  t.press(button(1));
  t.frames(3);
  EXPECT_EQ(t.read(panel(2), "show"), "true");
  t.input.move(900, 600);
  t.input.click(900, 600);
  t.frames(3);
  EXPECT_EQ(t.read(panel(2), "show"), "false") << "a press outside closes";
  t.press(button(1));
  t.frames(3);
  t.click("rows(" + panel(2) + ")[2]");
  EXPECT_EQ(t.read(panel(2), "show"), "false") << "a choice hides the panel at once";
  EXPECT_EQ(t.eval("said()"), "") << "the bar reports from the next-frame queue";
  t.frames(3);
  EXPECT_EQ(t.eval("said()"), "open");
  // Help has no entries of its own, so there is no panel to open and the click on the button is
  // itself the choice.
  t.click(button(3));
  t.frames(3);
  EXPECT_EQ(t.eval("said()"), "Help") << "a plain entry reports itself";
}

}  // namespace

namespace {

TEST(MenuIndex, OffersTheMenusAndTrees) {
  LibraryState t;
  t.run("a = require '@appui'");
  // rawequal compares identity and skips an __eq metamethod, so a copy with equal contents would
  // fail. The index has to hand out the very tables that require gives.
  EXPECT_EQ(t.eval("rawequal(a.ui.menu, require('components.menu.menu').appui_menu) and "
                   "rawequal(a.ui.menu_panel, require('components.menu.menu').appui_menu_panel) and "
                   "rawequal(a.ui.popup_context_menu, require('components.menu.menu').popup_context_menu) and "
                   "rawequal(a.ui.tree, require('components.tree.tree').appui_tree) and "
                   "rawequal(a.ui.icon_tree, require('components.tree.icon_tree'))"),
            "true");
  EXPECT_EQ(t.eval("rawequal(require('components.menu.menu_class'), require('components.menu.menu')) and "
                   "rawequal(require('components.tree.tree_class'), require('components.tree.tree'))"),
            "true")
      << "the declaring and the defining module give one set";
  EXPECT_EQ(t.eval("a.ui.icon_tree.__component.__cname"), "cui_appui_icon_tree");
}

}  // namespace
