// The typed form and the simple form in the headless host: row types
// registered while a form is defined, rows and editors kept across new
// lists, the value record, the filter, and the simple form's five row
// types through the input injector.
#include <string>

#include "controls/library_test_state.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// A page over the screen holding a form at (100, 100), 300 x 400: its rows
// start at y 106 and are 36 high. `Probe` is a form with two row types of
// its own: "text" (a label showing the item's text; it reports the item's
// `v`) and "box" (a panel). `said()` lists what the form reported, one
// entry per event.
constexpr const char* kForm = R"(
  Form = require 'Res/appui/ui/script/components/form/form'
  Simple = require 'Res/appui/ui/script/components/form/simple_form'
  heard, forms = {}, {}
  Probe = ui.component('probe_form', Form)
  function Probe:define()
    Form.define(self)
    forms[#forms + 1] = self
    self:add_type('text', ui.label{bind = {text = 'text'}}, function(bind, item, set_value, root)
      bind.text = item.text
      if item.v ~= nil then set_value(item.v) end
      return {
        setter = function(v) heard[#heard + 1] = 'set ' .. tostring(v) end,
        row_click = function() heard[#heard + 1] = 'row_click ' .. tostring(item.text) end,
      }
    end)
    self:add_type('box', ui.panel{})
  end
  local function show(v) return type(v) == 'table' and 'record' or tostring(v) end
  function make(kind, args)
    args.layout = {width = 300, height = 400, position = {100, 100}}
    args.on_change = args.on_change or function(e)
      values = e.form_value
      heard[#heard + 1] = string.format('%s=%s was %s%s%s', tostring(e.key), show(e.value), show(e.old_value),
        e.by_ui and ' by_ui' or '', (form == nil or e.ui == form) and '' or ' other ui')
    end
    args.on_item_click = function(e)
      heard[#heard + 1] = 'click ' .. tostring(e.item.text) .. ' ' .. tostring(e.mouse)
    end
    args.bind = {form = 'form', form_value = 'form_value', filter = 'filter', style = 'style',
                 text_width = 'text_width'}
    form = nil
    page, outer = ui.create(ui.panel{layout = {grow_width = 1, grow_height = 1}, kind(args)})
    form = page.child[1]
    tick()
  end
  function said() local s = table.concat(heard, '; ') heard = {} return s end
  function editor(i) return find(form.child[i], 'form_editor').child[2] end
  function editors()
    local out = {}
    for i = 1, #form.child do out[i] = editor(i) and 'x' or '.' end
    return table.concat(out)
  end
  function editor_ids()
    local ids = {}
    for i = 1, #form.child do
      local e = editor(i)
      ids[i] = e and tostring(e.id) or '-'
    end
    return table.concat(ids, ' ')
  end
  function shown()
    local out = {}
    for i, row in ipairs(form.child) do out[i] = row.show == false and '.' or 'x' end
    return table.concat(out)
  end
)";

// `make` rebinds the globals `form`, `page` and `outer`, so the Lua helpers speak of the form made
// last, while `forms` keeps each `Probe` instance in the order of creation.
struct FormState : LibraryState {
  FormState() { run(kForm); }
  // Runs n frames of 16 ms. Work that a click puts in a queue, such as a row's own click function,
  // is done only while frames pass.
  void frames(int n) {
    for (int i = 0; i < n; ++i) driver->frame(16);
  }
  host::InputInjector input{*state, controls, stand_ins.screen};
};

TEST(Form, RowTypesAreRegisteredWhileDefiningEachInstance) {
  FormState t;
  // The type 'a' is registered twice: the second call wins and logs a warning. 'b' comes without a
  // template, so it logs an error and is not registered, and the third row then fails as a row of
  // unknown type. The second row has no type at all and is reported as [nil].
  t.run(R"(
    Other = ui.component('other_form', Form)
    function Other:define()
      Form.define(self)
      self:add_type('a', ui.panel{})
      self:add_type('a', ui.panel{}, function() end)
      self:add_type('b')
    end
    make(Other, {form = {{type = 'a', text = 'x'}, {text = 'no type'}, {type = 'b'}}})
  )");
  const auto errors = t.lines(host::Level::error);
  const auto warnings = t.lines(host::Level::warn);
  EXPECT_NE(std::find(errors.begin(), errors.end(), "cui_other_form add type [b], but have no template"),
            errors.end());
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), "cui_other_form will over write the type[a]"),
            warnings.end());
  EXPECT_NE(std::find(errors.begin(), errors.end(), "cui_other_form not have type [nil]"), errors.end());
  EXPECT_NE(std::find(errors.begin(), errors.end(), "cui_other_form not have type [b]"), errors.end());
  EXPECT_EQ(t.eval("editors()"), "x..") << "rows of unknown types have no editor";
  // A missing type costs a row its editor only; the row and its label are still made.
  EXPECT_EQ(t.eval("tostring(find(form.child[2], 'form_label').text)"), "no type");

  // `Other` calls `Form.define` directly and adds nothing to `forms`, so these two instances are
  // numbers 1 and 2.
  t.run("make(Probe, {}) make(Probe, {})");
  EXPECT_EQ(t.eval("tostring(forms[1].creaters ~= forms[2].creaters and forms[1].creaters.text ~= nil)"), "true")
      << "each instance has its own registry";
  // A type added after creation goes into that instance's registry alone. A table shared through
  // the class would show it in the second form too.
  t.run("forms[1]:add_type('late', ui.panel{})");
  EXPECT_EQ(t.eval("tostring(forms[2].creaters.late)"), "nil");
}

TEST(Form, RowsLabelsAndTheirLayout) {
  FormState t;
  t.run(R"(make(Probe, {form = {{type = 'text', text = 'first', tip = 'about'}, {type = 'box'}}, text_width = 60}))");
  EXPECT_EQ(t.eval("#form.child"), "2");
  const std::string row = "form.child[1]";
  // The rectangle holds floats; `math.tointeger` makes the text "36" instead of "36.0".
  EXPECT_EQ(t.eval("math.tointeger(select(4, " + row + ":rect()))"), "36") << "6 + 3 + 18 + 3 + 6";
  EXPECT_EQ(t.eval("math.tointeger(select(2, " + row + ":rect()))"), "106");
  EXPECT_EQ(t.read("find(form.child[1], 'form_label')", "layout.width"), "60");
  EXPECT_EQ(t.read("find(form.child[1], 'form_label')", "font.color"), R"("#7A7A7A")");
  EXPECT_EQ(t.read("find(form.child[1], 'form_label')", "font.align"), R"("left")");
  EXPECT_EQ(t.eval("tostring(find(form.child[2], 'form_label_tip').show)"), "false") << "no text, no label";
  // Row 1 covers y 106 to 142, so 124 is its middle; row 2 follows directly and has its middle at
  // 160. The second move thus leaves row 1 without leaving the form.
  t.input.move(150, 124);
  EXPECT_EQ(t.read("find(form.child[1], 'form_label')", "font.color"), R"("#CCCCCC")") << "the hovered row";
  t.input.move(150, 160);
  EXPECT_EQ(t.read("find(form.child[1], 'form_label')", "font.color"), R"("#7A7A7A")");
  // The width is changed on the bound outer object after the rows exist, and it reaches them
  // without a new list, even the row whose label is hidden.
  t.run("outer.text_width = 90");
  EXPECT_EQ(t.read("find(form.child[2], 'form_label')", "layout.width"), "90");
}

TEST(Form, NewListsKeepEditorsWhileRowsKeepTheirTypes) {
  FormState t;
  t.run(R"(make(Probe, {form = {{type = 'text', text = 'a'}, {type = 'text', text = 'b'}, {type = 'box'}}}))");
  // The ids stand for the identity of the editors: equal text after a new list means that the same
  // controls were kept, not equal ones made again.
  const std::string first = t.eval("editor_ids()");
  t.run(R"(outer.form = {{type = 'text', text = 'c'}, {type = 'text', text = 'd'}, {type = 'box'}})");
  EXPECT_EQ(t.eval("editor_ids()"), first) << "the same editors";
  EXPECT_EQ(t.eval("editor(2).text"), "d") << "started again with the new item";
  // `old2` is fetched before the new list is set, because afterwards `editor(2)` gives the
  // replacement. Only row 2 changes its type, from 'text' to 'box', so only its editor may be
  // replaced.
  t.run(R"(old2 = editor(2) outer.form = {{type = 'text', text = 'c'}, {type = 'box'}, {type = 'box'}})");
  const std::string changed = t.eval("editor_ids()");
  // Cuts the first id out of the text, up to the first blank; the check on row 3 takes the part
  // from the last blank on.
  EXPECT_EQ(changed.substr(0, changed.find(' ')), first.substr(0, first.find(' ')));
  EXPECT_NE(changed, first);
  EXPECT_EQ(changed.substr(changed.rfind(' ')), first.substr(first.rfind(' '))) << "row 3 kept its editor";
  EXPECT_EQ(t.eval("tostring(old2.removed)"), "true");
  // A shorter list drops the rows at its end, with their editors and handles. Handles left behind
  // would keep `item_handles` longer than the list.
  t.run(R"(old3 = editor(3) outer.form = {{type = 'text', text = 'c'}})");
  EXPECT_EQ(t.eval("#form.child .. ' ' .. tostring(old3.removed) .. ' ' .. #forms[1].item_handles"), "1 true 1");
  t.run("outer.form = nil");
  EXPECT_EQ(t.eval("#form.child"), "0");
}

TEST(Form, TheValueRecord) {
  FormState t;
  // The record's key is the item's `key`, else its `text`, else its position: the third row has
  // neither and reports as 3, the fourth reports as d. The first two rows share the key k, so the
  // second one finds the 1 that the first has just stored.
  t.run(R"(
    given = {k = 'given'}
    make(Probe, {form = {{type = 'text', text = 'a', key = 'k', v = 1}, {type = 'text', text = 'b', key = 'k', v = 2},
                         {type = 'text', v = 'third'}, {type = 'text', text = 'd', v = {}}},
                 form_value = given})
  )");
  EXPECT_EQ(t.eval("said()"),
            "k=1 was nil; k=2 was 1; 3=third was nil; d=record was nil; set given; set given; set nil; set nil")
      << "rows report at creation, then the given record drives every row";
  EXPECT_EQ(t.eval("tostring(forms[1].values == given)"), "true") << "the caller's record, not a copy";
  // `given.d` is nil, because the record value reported at creation went into the record that
  // `given` replaced. The last row therefore sets nothing and is not heard. The second row sets x
  // again over x, which is no change.
  t.run(R"(outer.form = {{type = 'text', text = 'a', key = 'k', v = 'x'}, {type = 'text', text = 'b', key = 'k', v = 'x'},
                         {type = 'text', v = 'third'}, {type = 'text', text = 'd', v = given.d}})");
  EXPECT_EQ(t.eval("said()"), "k=x was given; 3=third was nil") << "a repeated text counts once";
  // Reported values are written straight into the caller's table, so the caller sees them without
  // listening to `on_change`.
  EXPECT_EQ(t.eval("given.k .. ' ' .. given[3]"), "x third");
  // The same table is given twice. Its contents may have changed while its identity did not, so
  // equality says nothing about a change and the form reports it again.
  t.run(R"(rec = {} outer.form = {{type = 'text', text = 'd', v = rec}} outer.form = {{type = 'text', text = 'd', v = rec}})");
  EXPECT_EQ(t.eval("said()"), "d=record was nil; d=record was record") << "a record counts every time";
  // One row is left by now, so one setter hears nil. The form then starts an empty record of its
  // own and lets go of the caller's.
  t.run("outer.form_value = nil");
  EXPECT_EQ(t.eval("said()"), "set nil");
  EXPECT_EQ(t.eval("tostring(forms[1].values ~= given and next(forms[1].values) == nil)"), "true");
}

TEST(Form, Filters) {
  struct Case {
    // Lua source that is pasted into the assignment, so a pattern brings its own quotes and a
    // function can stand in the same place.
    const char* filter;
    const char* shown;  // rows: "测试一", "abc", "a1b2", no label, "x测试"
    // True where setting the filter must raise an error; the rows then still show the result of
    // the filter set before.
    bool fails;
  };
  // Strings are Lua patterns, not plain text. `%bab` finds "ab" in "abc" and "a1b" in "a1b2";
  // `(a)%1` needs "aa", which no row has. The row without a label is tested as empty text, so `^$`
  // shows it alone. A function's result counts by Lua truth: returning `item.key` shows only the
  // row that has one. The number 5 is neither kind and changes nothing, without an error.
  // Malformed patterns and a function that raises must fail.
  const Case cases[] = {
      {"''", "xxxxx", false},
      {"'测试'", "x...x", false},
      {"'^测试'", "x....", false},
      {"'%d+'", "..x..", false},
      {"'^$'", "...x.", false},
      {"'[ab]c'", ".x...", false},
      {"'%bab'", ".xx..", false},
      {"'(a)%1'", ".....", false},
      {"'%f[%w]a'", ".xx..", false},
      {"function(item) return item.text and #item.text == 3 end", ".x...", false},
      {"function() end", ".....", false},
      {"function(item) return item.key end", "x....", false},
      {"5", "x...x", false},
      {"'a['", "x...x", true},
      {"'(a'", "x...x", true},
      {"'a)'", "x...x", true},
      {"'%'", "x...x", true},
      {"'%b'", "x...x", true},
      {"'%fa'", "x...x", true},
      {"'%1'", "x...x", true},
      {"function() error('no') end", "x...x", true},
  };
  for (const auto& c : cases) {
    // Each case gets a new form whose filter '测试' shows the first and last row, so "x...x"
    // afterwards can mean that the earlier filter is still in force.
    FormState t;
    t.run(R"(make(Probe, {filter = '测试', form = {{type = 'text', text = '测试一', key = 1}, {type = 'text', text = 'abc'},
             {type = 'text', text = 'a1b2'}, {type = 'box'}, {type = 'text', text = 'x测试'}}}))");
    EXPECT_EQ(t.eval("shown()"), "x...x");
    // `pcall` takes a function, so the assignment is wrapped in one; it also keeps the expected
    // errors from ending the chunk.
    t.run(std::string("ok, err = pcall(function() outer.filter = ") + c.filter + " end)");
    EXPECT_EQ(t.eval("tostring(ok)"), c.fails ? "false" : "true") << c.filter;
    EXPECT_EQ(t.eval("shown()"), c.shown) << c.filter;
    if (c.fails) {
      // The rejected value must not stay in the props, or a later list would be filtered by a
      // pattern that raises again.
      EXPECT_EQ(t.eval("forms[1].props.filter"), "测试") << c.filter << ": keeps the previous filter";
    }
  }
}

TEST(Form, HiddenRowsAndNewRowsUnderAFilter) {
  FormState t;
  t.run(R"(make(Probe, {filter = 'b', form = {{type = 'text', text = 'a'}, {type = 'text', text = 'b'}}}))");
  EXPECT_EQ(t.eval("shown()"), ".x");
  // The first two rows keep their types and are reused; the third is new and contains a b, so it
  // is shown while row 1 stays hidden.
  t.run(R"(outer.form = {{type = 'text', text = 'a'}, {type = 'text', text = 'b'}, {type = 'text', text = 'cb'}})");
  EXPECT_EQ(t.eval("shown()"), ".xx") << "added rows apply the filter again";
  // The leading `said()` empties the list, so only the setters are heard. The items have no `key`,
  // so their texts look up the record: a gives 1, b gives 2 and cb finds nothing.
  t.run("said() outer.form_value = {a = 1, b = 2}");
  EXPECT_EQ(t.eval("said()"), "set 1; set 2; set nil") << "hidden rows still hear the record";
}

TEST(Form, ARowClickRunsTheRowsClickOnTheNextFrameQueue) {
  FormState t;
  t.run(R"(make(Probe, {form = {{type = 'text', text = 'a'}, {type = 'box', text = 'b'}, {type = 'none', text = 'c'}}}))");
  // The form's `on_item_click` runs during the click itself, the row's own `row_click` waits in a
  // queue. That is why the first is heard before any frame and the second only after some.
  t.input.click(150, 124);
  EXPECT_EQ(t.eval("said()"), "click a 0");
  t.frames(3);
  EXPECT_EQ(t.eval("said()"), "row_click a");
  t.input.click(150, 160, 1);
  // The third row's type is not registered, so it has no editor and no `row_click`, but it still
  // reports clicks to the form.
  t.input.click(150, 196);
  t.frames(3);
  EXPECT_EQ(t.eval("said()"), "click b 1; click c 0") << "a row without row_click, a row of no type";
  t.input.click(150, 124);
  // The page goes while the row's click is still queued. Without a check at the time it runs, the
  // function would act on removed controls.
  t.run("page:remove()");
  t.frames(3);
  EXPECT_EQ(t.eval("said()"), "click a 0") << "skipped once the form is gone";
}

// ---- the simple form ------------------------------------------------------------

// Rows: "input" a (row 1, y 106), "number_input" n (row 2), "select" s
// (row 3), "label" l (row 4), "slider" r (row 5).
constexpr const char* kRows = R"(
  rows = {
    {type = 'input', key = 'a', text = '测试', placeholder = 'type'},
    {type = 'number_input', key = 'n', text = 'number', number = 1.23456},
    {type = 'select', key = 's', options = {1, 2, 3, {text = 'four', value = 4}}, value = {value = 2}},
    {type = 'label', key = 'l', text = 'fixed'},
    {type = 'slider', key = 'r', range = {0, 10}, value = 20},
  }
)";

// `Simple` has no hook of its own for the tests, so its `define` is wrapped to put each instance
// into `forms`. This must happen before `make`. `styles()` prints nil for a row whose handle has
// no style.
struct SimpleState : FormState {
  SimpleState() {
    run(kRows);
    run(R"(
      local define = Simple.define
      Simple.define = function(self) forms[#forms + 1] = self define(self) end
      function styles()
        local out = {}
        for i, h in ipairs(forms[1].item_handles) do out[i] = tostring(h.bind.style) end
        return table.concat(out, ' ')
      end
    )");
  }
  // Reads what the user would see in the field, which can differ from the recorded value; a field
  // without text gives "nil".
  std::string field(int row) { return eval("tostring(find(editor(" + std::to_string(row) + "), 'input_field').text)"); }
};

TEST(SimpleForm, RowsStartFromTheirItems) {
  SimpleState t;
  t.run("make(Simple, {form = rows})");
  // The rows report their items' values as given: the number is not rounded, although its field
  // shows four decimals, and the slider reports 20 although its range ends at 10. The select row
  // reports the option's `value`, 2, not the table around it.
  EXPECT_EQ(t.eval("said()"), "a=测试 was nil; n=1.23456 was nil; s=2 was nil; l=fixed was nil; r=20 was nil");
  EXPECT_EQ(t.field(1), "测试");
  EXPECT_EQ(t.field(2), "1.2346");
  EXPECT_EQ(t.eval("tostring(forms[1].item_handles[3].bind.index)"), "nil") << "no pick before a value record";
  EXPECT_EQ(t.read("editor(4)", "font.color"), R"("#CCCCCC")");

  // The new record has no entry for the input row, so its text becomes nil. For the select row 3
  // matches the third option, which sets the index to 3.
  t.run("outer.form_value = {s = 3, n = 2.00005, r = 4}");
  EXPECT_EQ(t.eval("said()"), "n=2.0 was 2.00005")
      << "the record drives every row: the number row reports its rounded number, the pick of 3 is no change";
  EXPECT_EQ(t.eval("tostring(forms[1].item_handles[3].bind.index)"), "3");
  EXPECT_EQ(t.field(1), "nil");
  EXPECT_EQ(t.field(2), "2.0");
  // 9 is no option's value, so the select row writes nil over it and reports that change. The
  // record has no n either, but the number row treats a missing value differently from the input
  // row and leaves its field alone.
  t.run("outer.form_value = {s = 9}");
  EXPECT_EQ(t.eval("said()"), "s=nil was 9") << "no option matches: the pick is cleared";
  EXPECT_EQ(t.field(2), "2.0") << "the number field keeps its number";
}

TEST(SimpleForm, UserEdits) {
  SimpleState t;
  t.run("make(Simple, {form = rows}) said()");
  // x 300 lies to the right of the label, on the editor, and y 124 is the middle of row 1, so the
  // field itself takes the focus.
  t.input.click(300, 124);
  EXPECT_EQ(t.eval("said()"), "click 测试 0") << "a click on the editor reaches its row";
  t.input.type("x");
  EXPECT_EQ(t.eval("said()"), "") << "an input row reports its committed text only";
  // The empty text with the flag set only commits: the field still holds the x typed before, and
  // that is what is reported.
  t.input.type("", true);
  EXPECT_EQ(t.eval("said()"), "a=x was 测试 by_ui");
  // Moving to the number row makes the input field commit x again. The record already holds x, so
  // no second change is heard.
  t.input.click(300, 160);
  EXPECT_EQ(t.eval("said()"), "click number 0") << "the commit at the focus loss repeats the text";
  // Unlike the input row, the number row reports while typing, without a commit. Text that is no
  // number, like the 7z below, is left out, so the record keeps 7.
  t.input.type("7");
  EXPECT_EQ(t.eval("said()"), "n=7 was 1.23456 by_ui");
  t.input.type("7z");
  EXPECT_EQ(t.eval("said()"), "") << "not a number";
  // The y is typed but not committed when the page is removed. The removal must still deliver it,
  // or the user's last edit would be lost.
  t.input.click(300, 124);
  t.input.type("y");
  t.run("page:remove()");
  EXPECT_EQ(t.eval("said()"), "click 测试 0; a=y was x by_ui") << "the focused field commits once more at its removal";
}

TEST(SimpleForm, ALabelClickFocusesTheFieldAfterTheRelease) {
  SimpleState t;
  t.run("make(Simple, {form = rows}) said()");
  // x 150 is on the label, outside the field. Like the press on row 3 further down, a press
  // outside takes the focus away, so the row gives it only from the queue, once the release is
  // over.
  t.input.click(150, 124);
  EXPECT_EQ(t.eval("said()"), "click 测试 0");
  EXPECT_EQ(t.read("find(editor(1), 'input_field')", "focus"), "none");
  t.frames(3);
  EXPECT_EQ(t.read("find(editor(1), 'input_field')", "focus"), "true");
  EXPECT_EQ(t.read("find(editor(1), 'input_fore_border')", "color"), R"("#08858C")") << "the focus stayed";
  // y 196 is the middle of row 3. Its item has no text, hence "click nil", and it queues nothing
  // that could take the focus, so the input field just loses it.
  t.input.click(150, 196);
  t.frames(3);
  EXPECT_EQ(t.eval("said()"), "click nil 0") << "a select row has no row click";
  EXPECT_EQ(t.read("find(editor(1), 'input_fore_border')", "color"), R"("#0E0E0E")") << "the field lost its focus";
}

TEST(SimpleForm, StyleReachesTheAccentedRows) {
  SimpleState t;
  t.run("make(Simple, {form = rows})");
  // The style is a theme key handed on to the bind of each row that has an accent; the label row
  // has none and stays nil.
  t.run("outer.style = 'color_regular_1'");
  EXPECT_EQ(t.eval("styles()"), "color_regular_1 color_regular_1 color_regular_1 nil color_regular_1");
  t.run("outer.style = nil");
  EXPECT_EQ(t.eval("styles()"), "color_regular_1 color_regular_1 color_regular_1 nil color_regular_1")
      << "nothing keeps the previous style";
  t.run("outer.form_value = {}");
  // The accent shows on the border only while the field has the focus, so the click comes before
  // the colour is read. Without a style the focused border was #08858C.
  t.input.click(300, 124);
  EXPECT_EQ(t.read("find(editor(1), 'input_fore_border')", "color"), R"("#589B39")");
}

TEST(SimpleForm, AReusedNumberEditorReportsNothingIntoThePreviousRow) {
  SimpleState t;
  t.run("make(Simple, {form = {{type = 'number_input', key = 'old', number = 1}}}) said()");
  const std::string before = t.eval("editor_ids()");
  // Both rows are of the same type, so the editor stays while the key changes from old to new. If
  // the number were set while the editor still reported to the old key, the form would record
  // old=5.
  t.run("outer.form = {{type = 'number_input', key = 'new', number = 5}}");
  EXPECT_EQ(t.eval("editor_ids()"), before) << "the editor is re-used";
  EXPECT_EQ(t.eval("said()"), "new=5 was nil") << "nothing reaches the previous row's key";
  EXPECT_EQ(t.eval("tostring(forms[1].values.old)"), "1") << "the previous key keeps its value";
  // The field shows the number as a float, "5.0", while the record holds the 5 of the item. A
  // typed 6 is likewise reported as 6, under the new key.
  EXPECT_EQ(t.field(1), "5.0");
  t.input.click(300, 124);
  t.input.type("6");
  EXPECT_EQ(t.eval("said()"), "click nil 0; new=6 was 5 by_ui");
}

}  // namespace
