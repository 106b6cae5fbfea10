// The built-in control types: what each carries to the host, the font,
// row, progress, scene and slider rules, the editor metadata of labels and
// the virtual joystick builders.
#include <algorithm>

#include "gui/template/control_types.hpp"
#include "host/controls.hpp"
#include "test_state.hpp"

namespace {

using testing_support::Setup;
using testing_support::TestState;

// Shares one way of working between the tests: a script creates controls, tick() lets the host
// make them, and the helpers read what the host then holds. Checks made before tick() see the Lua
// record alone, apart from properties that are sent at once.
struct TemplateState : TestState {
  // start_up() has to come before the script, which reads base.ui and leaves ui and tick as
  // globals for every later run() and eval() of the same state.
  explicit TemplateState(Setup setup = {}) : TestState(std::move(setup)) {
    start_up();
    run(R"(
      ui = base.ui
      function tick() game_events.on_ui_tick(16) end
    )");
  }

  // The host's property as JSON ("<none>" when absent).
  std::string property(const std::string& id, const char* name) const {
    const auto* value = controls.property(id, name);
    if (!value) return "<none>";
    std::string out;
    host::append_json(out, *value);
    return out;
  }

  // The JSON of every write the host received for a property, in order.
  std::string writes(const char* property) const {
    // The values are joined by single spaces, and no write gives "". The record is not cleared
    // here, so a test shows that nothing more was sent by expecting the same text twice.
    std::string out;
    for (const auto& write : controls.writes()) {
      if (write.property != property) continue;
      if (!out.empty()) out += ' ';
      host::append_json(out, write.value);
    }
    return out;
  }
};

TEST(ControlTypes, EachTypeCarriesItsOwnPropertiesToTheHostAndNothingElse) {
  TemplateState state;
  // The same list drives both loops, so a type added to it is covered without a change here except
  // to the count below.
  const auto types = gui::templates::registered_types(true);
  ASSERT_EQ(types.size(), 21u);
  EXPECT_EQ(state.eval("ui.webview"), "nil") << "no web view in a game state";
  for (const auto* type : types) {
    const std::string name(type->name);
    std::string fields;
    // Each own property gets a value made from its name, such as text = 'text!', so a value that
    // lands under the wrong property shows. The name is left out because the template below
    // already sets it to 'n'.
    for (const auto property : type->own) {
      if (property == "name") continue;
      fields += std::string(property) + " = '" + std::string(property) + "!', ";
    }
    // The type's name doubles as the control's id, which is how the second loop finds it at the
    // host. The last three fields probe what is passed on: opacity is expected for all types, url
    // and unknown for none of these.
    state.run("c = ui.create(ui." + name + "({id = '" + name + "', name = 'n', " + fields +
              "opacity = 0.5, url = 'x', unknown = 1}))");
    // The expression gives false instead of the type when the template's __ui_type mark has leaked
    // into the record, so one comparison checks both.
    EXPECT_EQ(state.eval("c.__ui_type == nil and c.type"), name);
  }
  // One tick makes all the controls created above at the host.
  state.run("tick()");
  for (const auto* type : types) {
    const std::string id(type->name);
    const auto* node = state.controls.find(id);
    ASSERT_NE(node, nullptr) << id;
    EXPECT_EQ(node->type, id);
    for (const auto property : type->own) {
      const std::string expected = property == "name" ? "\"n\"" : "\"" + std::string(property) + "!\"";
      EXPECT_EQ(state.property(id, std::string(property).c_str()), expected) << id << "." << property;
    }
    EXPECT_EQ(state.property(id, "opacity"), "0.5") << id << ": a common property";
    EXPECT_EQ(state.property(id, "unknown"), "<none>") << id;
    EXPECT_EQ(state.property(id, "url"), "<none>") << id << ": not a property of the type";
    EXPECT_EQ(state.property(id, "array"), "<none>") << id;
  }
  // The templates above set no font, so what arrives here is the default that labels and inputs
  // fill in for themselves. The button shows that other types are not given one.
  EXPECT_EQ(state.property("label", "font"), R"({"family":"Microsoft Yahei","size":14})");
  EXPECT_EQ(state.property("input", "font"), R"({"family":"Microsoft Yahei","size":14})");
  EXPECT_EQ(state.property("button", "font"), "<none>");
}

// A built-in type's properties come from the template as it stands at each
// creation, however the type is reached: straight, through a template that
// reads through a metatable, wrapped by a script type that changes the
// record before returning it, or from a template changed since its first use.
TEST(ControlTypes, PropertiesFollowTheTemplateHoweverTheTypeIsReached) {
  TemplateState state;
  // The first tick comes before the template is changed, so 'again' must keep its old values while
  // 'again2', made from the same table, shows the new ones, including the opacity that was
  // cleared. The wrapper sets two fields on the finished record, and the table below expects only
  // hover_image to reach the host. The metatable case supplies opacity and image through __index
  // alone, so a raw walk over the template's keys would miss them.
  state.run(R"(
    local button = require('Res/script/common/base/template/button')
    wrapped = ui.template(function(t, store, parent)
      local c = button(t, store, parent)
      c.opacity, c.hover_image = 0.25, 'kept.png'
      return c
    end, 'wrapped_button')
    t = ui.label({id = 'again', text = 'a', opacity = 0.5})
    ui.create(t)
    tick()
    t.opacity, t.color, t.text = nil, 'red', 'b'
    t.id = 'again2'
    ui.create(t)
    ui.create(wrapped({id = 'wrapped', color = 'blue'}))
    ui.create(setmetatable(ui.button({id = 'meta', color = 'green'}), {__index = {opacity = 0.75, image = 'i.png'}}))
    -- names the script builds as it runs
    local built = ui.label({id = 'built'})
    built[('te'):rep(1) .. 'xt'], built['opa' .. 'city'], built[string.char(108, 97, 121, 111, 117, 116)] = 'c', 0.5, {width = 4}
    ui.create(built)
    tick()
  )");
  struct Case {
    const char* id;
    const char* property;
    const char* expected;
  };
  // The 'built' rows use keys put together by concatenation and string.char while the script runs.
  // They must be recognised just as keys written out in the source are.
  const Case cases[] = {
      {"again", "opacity", "0.5"},      {"again", "text", "\"a\""},       {"again", "color", "<none>"},
      {"again2", "opacity", "<none>"},  {"again2", "text", "\"b\""},      {"again2", "color", "\"red\""},
      {"wrapped", "color", "\"blue\""}, {"wrapped", "opacity", "<none>"}, {"wrapped", "hover_image", "\"kept.png\""},
      {"meta", "color", "\"green\""},   {"meta", "opacity", "0.75"},      {"meta", "image", "\"i.png\""},
      {"built", "text", "\"c\""},       {"built", "opacity", "0.5"},      {"built", "layout", R"({"width":4})"},
  };
  for (const auto& c : cases) EXPECT_EQ(state.property(c.id, c.property), c.expected) << c.id << "." << c.property;
}

// The walk reads what a built-in's template holds past its properties
// (layout, event, transition, metadata, slot mark, rows) and what leaves a
// control not static from the key walk of a template it calls straight;
// the same as when it looks each up.
TEST(ControlTypes, TheWalkTakesATemplatesOtherFieldsWhateverWayTheTypeIsReached) {
  TemplateState state;
  // made() creates one template in two ways, straight from ui and through a wrapping script type,
  // and describes each record in a line. Equal lines come back as one; different ones are joined
  // by ' | ', so a mismatch fails the comparison and shows both sides. In a line, 'shared' means
  // that the record holds the template's very table, 'copy' a filled table of its own and 'empty'
  // a table without entries.
  state.run(R"(
    local create = {panel = require('Res/script/common/base/template/panel'),
                    label = require('Res/script/common/base/template/label')}
    local wrapped = {}
    for name, f in pairs(create) do
      wrapped[name] = ui.template(function(t, store, parent) return f(t, store, parent) end, 'wrapped_' .. name)
    end
    function made(type, fields)
      local function template(way)
        local t = (way == '' and ui or wrapped)[type]({})
        for k, v in pairs(fields()) do t[k] = v end
        return t
      end
      local out = {}
      for _, way in ipairs({'', 'wrapped_'}) do
        local t = template(way)
        local c, _, slot = ui.create(t)
        local function copy(field)
          if c[field] == nil then return 'none' end
          if c[field] == t[field] then return 'shared' end
          return next(c[field]) ~= nil and 'copy' or 'empty'
        end
        local meta = c.__metadata == nil and 'none' or (c.__metadata == t.__metadata and 'same' or 'other')
        out[#out + 1] = table.concat({'layout=' .. copy('layout'), 'event=' .. copy('event'),
          'transition=' .. copy('transition'), 'meta=' .. meta, 'slot=' .. tostring(slot == c),
          'rows=' .. #c.child, 'static=' .. tostring(c.static)}, ' ')
      end
      return out[1] == out[2] and out[1] or (out[1] .. ' | ' .. out[2])
    end
  )");
  // The fields are Lua source for a table constructor. It is wrapped in a function and evaluated
  // anew for each way, so the two templates never share a nested table.
  struct Case {
    const char* type;
    const char* fields;
    const char* expected;
  };
  // The static column tells three results apart: true by default, nil when something such as a
  // handler, scrolling or enable = false rules it out, and false when the template says so itself.
  // With array = 2 and one child template, two rows are expected. Metadata is handed on as the
  // same table, while layout, event and transition are copied.
  const Case cases[] = {
      {"panel", "{}", "layout=none event=none transition=none meta=none slot=false rows=0 static=true"},
      {"panel", "{layout = {width = 3}, transition = {opacity = {time = 1}}}",
       "layout=copy event=none transition=copy meta=none slot=false rows=0 static=true"},
      {"panel", "{event = {on_click = function() end}, __metadata = {m = 1}}",
       "layout=none event=copy transition=none meta=same slot=false rows=0 static=nil"},
      {"panel", "{imgui_slot = true}", "layout=none event=none transition=none meta=none slot=true rows=0 static=true"},
      {"panel", "{array = 2, ui.panel({})}",
       "layout=none event=none transition=none meta=none slot=false rows=2 static=true"},
      {"panel", "{enable_scroll = true}", "layout=none event=none transition=none meta=none slot=false rows=0 static=nil"},
      {"panel", "{static = false}", "layout=none event=none transition=none meta=none slot=false rows=0 static=false"},
      {"label", "{}", "layout=none event=none transition=none meta=same slot=false rows=0 static=true"},
      {"label", "{enable = false}", "layout=none event=none transition=none meta=same slot=false rows=0 static=nil"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(state.eval(std::string("made('") + c.type + "', function() return " + c.fields + " end)"), c.expected)
        << c.type << " " << c.fields;
  }
}

TEST(ControlTypes, WebViewOnlyOutsideAGameState) {
  // Both other kinds of state must offer the type. Here url is one of the type's own properties
  // and so reaches the host, unlike in the first test, where no type owned it.
  for (auto kind : {host::StateKind::application, host::StateKind::editor}) {
    TemplateState state({.info = {.kind = kind}});
    state.run("c = ui.create(ui.webview({id = 'w', url = 'u', html = 'h'})) tick()");
    EXPECT_EQ(state.property("w", "url"), "\"u\"");
    EXPECT_EQ(state.property("w", "html"), "\"h\"");
  }
}

TEST(ControlTypes, RegisteringATypeAgainIsRefusedWithTheNameLogged) {
  TemplateState state;
  // The new create function raises an error, so if it had taken the place of the built-in one,
  // making the label below would fail instead of showing its text.
  state.run("again = ui.template(function() error('replaced') end, 'label')");
  EXPECT_EQ(state.lines(host::Level::error), std::vector<std::string>{"repeat register ui:label"});
  EXPECT_EQ(state.eval("tostring(again)"), "nil");
  state.run("c = ui.create(ui.label({id = 'l', text = 'still'})) tick()");
  EXPECT_EQ(state.property("l", "text"), "\"still\"") << "the built-in type stays";
}

TEST(ControlTypes, HotReloadRegistersTheTypesAgainWithoutComplaint) {
  TemplateState state;
  state.run("before = ui.label");
  // Messages logged during start-up are dropped, so the check below covers the reload alone.
  state.logs.clear();
  state.run("reload()");
  // The text after << is evaluated only when the check fails, and then the list has an entry, so
  // front() is valid.
  EXPECT_TRUE(state.lines(host::Level::error).empty()) << state.lines(host::Level::error).front();
  state.run("c = ui.create(ui.label({id = 'l', text = 'after'})) tick()");
  EXPECT_EQ(state.property("l", "text"), "\"after\"");
  EXPECT_EQ(state.eval("tostring(ui.label ~= before)"), "true") << "the reload made the constructors anew";
}

TEST(ControlTypes, AnInputHearsFocusAndTextWithoutHandlersAndStaysStatic) {
  TemplateState state;
  // The template names no handler. The two ui_events calls stand for the host reporting focus and
  // typing, and they come after tick() because the host must have made the control first.
  state.run(R"(
    field = ui.create(ui.input({id = 'i'}))
    tick()
    base.game:event('输入框-获得焦点', function(_, c) gained = c end)
    ui_events.on_focus('i')
    ui_events.on_input('i', 'typed')
  )");
  // This is a copy of the host's list, sorted because the order in which events are registered is
  // not part of what is tested.
  auto events = state.controls.find("i")->events;
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"on_focus", "on_focus_lose", "on_input"}));
  // Listening on its own account must not cost the input its static mark, although a handler in a
  // panel's template does.
  EXPECT_EQ(state.property("i", "static"), "true");
  EXPECT_EQ(state.eval("tostring(gained == field) .. ' ' .. field.text"), "true typed");
}

TEST(ControlTypes, FontSizesAreSentRoundedUpAndOnlyWhenTheyChange) {
  TemplateState state;
  // The bind names one entry of the font table, so a write to api.size changes the size and leaves
  // the colour alone.
  state.run(R"(
    t = ui.label({id = 'l', font = {color = '#FFFFFF'}, bind = {font = {size = 'size'}}})
    c, api = ui.create(t)
    api.size = 9.5
  )");
  EXPECT_EQ(state.eval("c.font.size"), "9.5") << "a write before the host made it changes the record";
  EXPECT_EQ(state.writes("font"), "");
  state.run("tick()");
  // The whole font goes out when the control is made, with 9.5 as it stands: rounding up applies
  // to later writes, not to creation.
  EXPECT_EQ(state.property("l", "font"), R"({"color":"#FFFFFF","family":"Microsoft Yahei","size":9.5})");
  // 12.4 is sent as 13, and only the changed entry travels. The record keeps 12.4, so the next
  // write is compared with the exact value and not with the rounded one.
  state.run("api.size = 12.4");
  EXPECT_EQ(state.writes("font"), R"({"size":13})");
  EXPECT_EQ(state.eval("c.font.size"), "12.4");
  state.run("api.size = 12.4");
  EXPECT_EQ(state.writes("font"), R"({"size":13})") << "an equal value sends nothing";
  EXPECT_EQ(state.eval("t.font.size"), "nil") << "the template keeps its own font";

  // Two controls from one template each need a font table of their own; with a shared one, a size
  // bound on the first would also change the second.
  state.run(R"(
    shared = ui.label({text = 'a'})
    a = ui.create(shared)
    b = ui.create(shared)
  )");
  EXPECT_EQ(state.eval("a.font.size .. ' ' .. b.font.size .. ' ' .. tostring(a.font ~= b.font)"), "14 14 true");
}

TEST(ControlTypes, PanelRowsFollowABoundCountOnlyWhenTheTemplateHasOne) {
  TemplateState state;
  // Both panels bind array, but only the first has an array in its template, even though it is 0.
  // The second ignores the count and keeps its single child.
  state.run(R"(
    rows, rows_api = ui.create(ui.panel({array = 0, bind = {array = 'n'}, ui.label({bind = {text = 'name'}})}))
    plain, plain_api = ui.create(ui.panel({bind = {array = 'n'}, ui.label({})}))
  )");
  EXPECT_EQ(state.eval("#rows.child .. ' ' .. #plain.child"), "0 1");
  state.run("rows_api.n = 3 plain_api.n = 3");
  EXPECT_EQ(state.eval("#rows.child .. ' ' .. #plain.child"), "3 1");
  // Shrinking to one row and growing again makes row 2 anew, so the write to name[2] has to reach
  // the new label and not the one removed.
  state.run("tick() ui.gui.set_array(rows.id, 1)");
  EXPECT_EQ(state.eval("#rows.child"), "1");
  state.run("ui.gui.set_array(rows.id, 2) rows_api.name[2] = 'second'");
  EXPECT_EQ(state.eval("rows.child[2].text"), "second");
}

TEST(ControlTypes, RowsAddedLaterBindUnderThePanelsOwnRow) {
  TemplateState state;
  // In cell[2][2] the first index is the outer row and the second the inner one. The inner panel
  // grows only after creation, so its new label must still bind below outer row 2.
  state.run(R"(
    outer, api = ui.create(ui.panel({array = 2,
      ui.panel({array = 1, ui.label({bind = {text = 'cell'}})})}))
    inner = outer.child[2]
    inner.__set_array(2)
    api.cell[2][2] = 'two-two'
  )");
  EXPECT_EQ(state.eval("inner.child[2].text"), "two-two");
}

TEST(ControlTypes, ACreateFunctionFindsItsOwnNodeAsTheStoresCurrent) {
  TemplateState state;
  // The probe notes its template's name if the store's current node is the template it was called
  // with, and 'other' if not. One probe is a direct child and the other sits in a nested panel, so
  // both depths are covered. The list is saved in first before a second row repeats the calls.
  state.run(R"(
    local button = require('Res/script/common/base/template/button')
    seen = {}
    probe = ui.template(function(t, store, parent)
      seen[#seen + 1] = store.current == t and t.name or 'other'
      return button(t, store, parent)
    end, 'probe')
    root = ui.create(ui.panel({array = 1, probe({name = 'a'}), ui.panel({probe({name = 'b'})})}))
    first = table.concat(seen, ' ')
    root.__set_array(2)
  )");
  EXPECT_EQ(state.eval("first"), "a b");
  EXPECT_EQ(state.eval("table.concat(seen, ' ')"), "a b a b") << "rows added later load their nodes too";
}

TEST(ControlTypes, BoundProgressIsRoundedToTheTemplatesStep) {
  TemplateState state;
  // The first bar has a step of 0.25 and the second leaves the step to the default, which the
  // cases below show to be 0.01.
  state.run(R"(
    quarter, q = ui.create(ui.progress({progress = 0.3, step = 0.25, bind = {progress = 'p'}}))
    default, d = ui.create(ui.progress({bind = {progress = 'p'}}))
  )");
  EXPECT_EQ(state.eval("quarter.progress"), "0.3") << "the template's own value is not rounded";
  // With a step of 0.25, 0.125 is half a step and goes up to 0.25, while 0.4 is 1.6 steps and
  // becomes two, 0.5. With the default step, 0.125 is 12.5 steps and becomes 0.13.
  const struct {
    const char* write;
    const char* quarter;
    const char* fine;
  } cases[] = {{"0.125", "0.25", "0.13"}, {"0.4", "0.5", "0.40"}, {"0.456", "0.5", "0.46"}};
  for (const auto& c : cases) {
    state.run(std::string("q.p = ") + c.write + " d.p = " + c.write);
    EXPECT_EQ(state.eval("quarter.progress"), c.quarter) << c.write;
    // The value is formatted because multiples of 0.01 are seldom exact in binary, so its plain
    // text could carry stray digits.
    EXPECT_EQ(state.eval("string.format('%.2f', default.progress)"), c.fine) << c.write;
  }
  // The function called directly: 0.456 is 4.56 steps of 0.1, which rounds to five.
  EXPECT_DOUBLE_EQ(gui::templates::round_progress(0.456, 0.1), 0.5);
}

TEST(ControlTypes, SceneRecordsAreSentEntryByEntryAtOnce) {
  TemplateState state;
  // Three binds with three results: facing is one entry of the model, buff is a table from the
  // script, and independent is bound although the control does not follow it. All three writes
  // happen before the first tick.
  state.run(R"(
    buff = {kind = 'fire'}
    s, api = ui.create(ui.scene({id = 's', independent = true, model = {name = 'm'},
      bind = {model = {facing = 'facing'}, buff = {slot = 'buff'}, independent = 'ind'}}))
    api.facing = 90
    api.buff = buff
    api.ind = false
  )");
  EXPECT_EQ(state.writes("model"), R"({"facing":90})") << "sent before the host made it";
  // The expression gives false if the record holds the script's own table, so it checks at once
  // that the slot is another table and that its content was carried over.
  EXPECT_EQ(state.eval("s.buff.slot ~= buff and s.buff.slot.kind"), "fire") << "a buff is copied";
  EXPECT_EQ(state.eval("s.independent"), "true") << "not followed";
  state.run("tick()");
  // Once made, the control has the early entry merged with the model's name from the template.
  EXPECT_EQ(state.property("s", "model"), R"({"facing":90,"name":"m"})");
}

TEST(ControlTypes, ASliderHasOneListenerWhereverItsTemplateIsMade) {
  TemplateState state;
  // One template is used four times, for three rows and once more by itself. If a listener were
  // added to the template at each creation, later controls would have more than two children.
  state.run(R"(
    slider = ui.virtual_joystick_slider({vj_release_set_position = 2, vj_is_press_center = true, ui.label({})})
    rows = ui.create(ui.panel({array = 3, slider}))
    again = ui.create(slider)
    tick()
  )");
  for (const char* control : {"rows.child[1]", "rows.child[3]", "again"}) {
    const std::string c = control;
    EXPECT_EQ(state.eval("#" + c + ".child .. ' ' .. " + c + ".child[2].name .. ' ' .. " + c + ".child[2].type"),
              "2 vj_listener virtual_joystick_listener")
        << control;
  }
  const std::string id = state.eval("again.id");
  EXPECT_EQ(state.property(id, "vj_release_set_position"), "2");
  EXPECT_EQ(state.property(id, "vj_is_press_center"), "true");
  const std::string listener = state.eval("again.child[2].id");
  // The listener grows in both directions, so it takes its size from the slider without one being
  // set in the script.
  EXPECT_EQ(state.property(listener, "layout"), R"({"grow_height":1,"grow_width":1})");
}

TEST(ControlTypes, LabelsDescribeTheirTextToTheEditor) {
  TemplateState state;
  // kSelf is the key under which a property's own description is stored, so the test must take it
  // from the metadata module.
  state.run(R"(
    kSelf = require('Res/script/common/base/gui/metadata').kSelf
    l = ui.create(ui.label({__metadata = {mine = true}}))
    d = l.__metadata.editable_prop[1].text[kSelf]
  )");
  // A label puts its own metadata in place of the template's, whereas a panel hands on what it was
  // given.
  EXPECT_EQ(state.eval("l.__metadata.mine"), "nil");
  EXPECT_EQ(state.eval("table.concat({d.category, d.text, tostring(d.advance), d.type, d.input_type, d.placeholder}, ' ')"),
            "label 文本 false input string 请输入");
  // Each level holds only what it is for.
  state.run(R"(
    function count(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end
    m = l.__metadata
  )");
  // Read digit by digit: one key in the metadata, one in editable_prop, a list length of one, one
  // key in that entry, one under text, and six fields in the description. An extra field at any
  // level changes the text.
  EXPECT_EQ(state.eval("count(m) .. count(m.editable_prop) .. #m.editable_prop .. count(m.editable_prop[1]) .. "
                       "count(m.editable_prop[1].text) .. count(d)"),
            "111116");
  EXPECT_EQ(state.eval("require('Res/script/common/base/gui/metadata').kSelf == kSelf"), "true");
}

TEST(Joysticks, BuildersPresetTheBodyAndLayers) {
  TemplateState state;
  // The inputs carry values of their own to show which presets win: region type 5 on the body is
  // always replaced, while a knob radius of 0.25 becomes 0.5 in the two fixed builders and stays
  // in the press-centre ones. Move builders take no icon, so the argument list depends on
  // with_icon.
  state.run(R"(
    c = base.control
    function layers(name, with_icon)
      local body = {name = 'body', vj_press_region_type = 5, {name = 'own'}}
      local bg, icon, knob = {name = 'bg'}, {name = 'icon', keep = 1}, {name = 'knob', vj_move_radius = 0.25}
      local result = with_icon and c[name](body, bg, icon, knob) or c[name](body, bg, knob)
      return result, body, bg, icon, knob
    end
    function f(t, k) return tostring(t[k]) end
  )");
  // Each string lists the fields named beside it, separated by spaces, with 'nil' for one the
  // builder leaves unset.
  const struct {
    const char* builder;
    bool icon;
    const char* body;  // region, auto_move, auto_skill
    const char* background;  // release, toggle, centre
    const char* knob;  // main, release, toggle, centre, radius
  } cases[] = {
      {"move_virtual_joystick_template", false, "1 true nil", "nil nil nil", "true 2 nil nil 0.5"},
      {"move_virtual_joystick_press_center_template", false, "0 true nil", "2 true true", "true 2 true true 0.25"},
      {"spell_virtual_joystick_template", true, "1 nil true", "nil true nil", "true 2 true nil 0.5"},
      {"spell_virtual_joystick_press_center_template", true, "0 nil true", "2 true true", "true 2 true true 0.25"},
  };
  for (const auto& c : cases) {
    state.run(std::string("r, body, bg, icon, knob = layers('") + c.builder + "', " + (c.icon ? "true" : "false") + ")");
    // The builder fills in and returns the caller's body table instead of a new one, and it marks
    // the plain background and knob tables as sliders.
    EXPECT_EQ(state.eval("tostring(r == body) .. ' ' .. r.__ui_type .. ' ' .. bg.__ui_type .. ' ' .. knob.__ui_type"),
              "true virtual_joystick virtual_joystick_slider virtual_joystick_slider")
        << c.builder;
    EXPECT_EQ(state.eval("f(body, 'vj_press_region_type') .. ' ' .. f(body, 'vj_auto_move') .. ' ' .. f(body, 'vj_auto_skill')"),
              c.body)
        << c.builder;
    EXPECT_EQ(state.eval("f(bg, 'vj_release_set_position') .. ' ' .. f(bg, 'vj_toggle_show') .. ' ' .. f(bg, 'vj_is_press_center')"),
              c.background)
        << c.builder;
    EXPECT_EQ(state.eval("f(knob, 'vj_is_main_slider') .. ' ' .. f(knob, 'vj_release_set_position') .. ' ' .. "
                         "f(knob, 'vj_toggle_show') .. ' ' .. f(knob, 'vj_is_press_center') .. ' ' .. f(knob, 'vj_move_radius')"),
              c.knob)
        << c.builder;
    // Children the body already had stay in front, and the layers follow in the order they were
    // passed, from background to knob.
    std::string names = "own bg ";
    if (c.icon) names += "icon ";
    names += "knob";
    EXPECT_EQ(state.eval("(function() local n = {} for i, t in ipairs(body) do n[i] = t.name end return table.concat(n, ' ') end)()"),
              names)
        << c.builder;
  }
  state.run("r, body, bg, icon = layers('spell_virtual_joystick_template', true)");
  EXPECT_EQ(state.eval("f(icon, 'keep') .. ' ' .. f(icon, 'vj_is_press_center') .. ' ' .. f(icon, 'vj_release_set_position')"),
            "1 nil nil")
      << "the fixed spell builder presets nothing on the icon";
  // The press-centre spell builder, in contrast, does preset the icon, with the same centre and
  // release values as the other two layers.
  state.run("r, body, bg, icon = layers('spell_virtual_joystick_press_center_template', true)");
  EXPECT_EQ(state.eval("f(icon, 'vj_is_press_center') .. ' ' .. f(icon, 'vj_release_set_position')"), "true 2");
}

}  // namespace
