// The control tree: create, the UI tick's batch, binds on controls, removal,
// rows, the counting proxy, registration of types and the control dump.
#include "gui/ui/control_values.hpp"
#include "test_state.hpp"

namespace {

using testing_support::Setup;
using testing_support::TestState;

// The tests build with the built-in `panel` (repeatable) and `label`
// (follows `text`).
constexpr const char* kTypes = R"(
  ui = base.ui
  function tick(ms) game_events.on_ui_tick(ms or 16) end
  function ids(list)
    local out = {}
    for i, c in ipairs(list) do out[i] = c.id end
    return table.concat(out, ',')
  end
)";

// `kTypes` reads `base`, so it can run only after `start_up()`. A test that must act before the
// start uses TestState and makes both calls itself.
struct UiState : TestState {
  explicit UiState(Setup setup = {}) : TestState(std::move(setup)) {
    start_up();
    run(kTypes);
  }

  // `at()` throws on a batch that was never sent, so a wrong index fails the test instead of
  // reading past the end.
  std::vector<std::string> batch(size_t i) const { return controls.batches().at(i); }

  std::string text_property(const char* id, const char* name) const {
    const auto* value = controls.property(id, name);
    if (!value) return "<none>";
    if (const auto* text = std::get_if<std::string>(value)) return *text;
    std::string out;
    host::append_json(out, *value);
    return out;
  }
};

// The root needs no tick: the first create sends `main` as a batch of its own, while the panel
// that caused it stays queued. That is why later tests find their own controls in batch 1 and not
// in batch 0.
TEST(Ui, FirstCreateHandsTheRootToTheHostAtOnce) {
  UiState state;
  EXPECT_TRUE(state.controls.batches().empty());
  state.run("root, api, slot = ui.create(ui.panel({name = 'p'}))");
  ASSERT_EQ(state.controls.batches().size(), 1u);
  EXPECT_EQ(state.batch(0), std::vector<std::string>{"main"});
  const auto* main = state.controls.find("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->type, "panel");
  EXPECT_EQ(main->parent, "");
  EXPECT_EQ(state.text_property("main", "layout"), R"({"grow_height":1,"grow_width":1})");
  EXPECT_EQ(state.text_property("main", "image"), "");
  EXPECT_EQ(state.eval("ui.map.main.type .. ' ' .. #ui.map.main.child .. ' ' .. tostring(ui.map.main)"),
            "main 1 {main|\"main\"|\"匿名\"}");
  EXPECT_EQ(state.eval("root.parent == ui.map.main"), "true");
}

// Between create and tick a control exists for the script alone: it is missing from `ui.map` and
// has no rectangle. The queue holds three entries, the box and its two labels, and they go out
// parent first.
TEST(Ui, CreationIsBatchedIntoTheNextTick) {
  UiState state;
  state.run(R"(
    root = ui.create(ui.panel({name = 'box', layout = {width = 100, height = 50},
                               ui.label({name = 'a', text = 'x'}), ui.label({name = 'b'})}))
    before = {ui.map[root.id] == nil, root:rect() == nil, #base.ui_info().wait_to_create}
  )");
  EXPECT_EQ(state.eval("tostring(before[1]) .. tostring(before[2]) .. before[3]"), "truetrue3");
  EXPECT_EQ(state.controls.batches().size(), 1u);  // the root alone
  state.run("tick()");
  ASSERT_EQ(state.controls.batches().size(), 2u);
  EXPECT_EQ(state.batch(1), (std::vector<std::string>{"ui-1-box", "ui-2-a", "ui-3-b"}));
  EXPECT_EQ(state.controls.find("ui-2-a")->parent, "ui-1-box");
  EXPECT_EQ(state.text_property("ui-2-a", "text"), "x");
  EXPECT_EQ(state.eval("ui.map[root.id] == root"), "true");
  EXPECT_EQ(state.eval("#base.ui_info().wait_to_create"), "0");
  // The box is centred in the 1280 by 720 root: (1280 - 100) / 2 = 590 and (720 - 50) / 2 = 335.
  EXPECT_EQ(state.eval("string.format('%g,%g,%g,%g', root:rect())"), "590,335,100,50");
  state.run("tick()");
  EXPECT_EQ(state.controls.batches().size(), 2u);  // nothing queued, no batch
}

// Each record of a batch names its own type, parent and properties, also
// when siblings of different parents alternate and when a later batch has
// fewer of them than the one before.
TEST(Ui, EachBatchRecordCarriesOnlyItsOwnFields) {
  // The order of creation is p, q, x, y, z, so y, which has neither type nor text, comes right
  // after x, which has both. Anything kept from the record before would show up in y. In the same
  // way w, alone in the second batch, would show leftovers of the first. Controls never added to a
  // parent go under `main`.
  UiState state;
  state.run(R"(
    p = ui.view({type = 'panel', name = 'p', id = 'p', text = 'pt', z = 1})
    q = ui.view({type = 'panel', name = 'q', id = 'q'})
    x = ui.view({type = 'label', name = 'x', id = 'x', text = 't'})
    y = ui.view({name = 'y', id = 'y'})
    z = ui.view({type = 'label', name = 'z', id = 'z'})
    p:add_child(x) q:add_child(y) p:add_child(z)
    tick()
    ui.view({name = 'w', id = 'w'})
    tick()
  )");
  struct Case {
    const char* id;
    const char* type;
    const char* parent;
    const char* properties;
  };
  for (const Case& c : {Case{"p", "panel", "main", R"(name="p" text="pt" z=1)"}, Case{"x", "label", "p", R"(name="x" text="t")"},
                        Case{"y", "", "q", R"(name="y")"}, Case{"z", "label", "p", R"(name="z")"},
                        Case{"w", "", "main", R"(name="w")"}}) {
    const auto* node = state.controls.find(c.id);
    ASSERT_NE(node, nullptr) << c.id;
    EXPECT_EQ(node->type, c.type) << c.id;
    EXPECT_EQ(node->parent, c.parent) << c.id;
    // The properties are joined in the order the node yields them, which for the expected texts is
    // by name. Type, parent and id are not among them, as the node keeps those apart.
    std::string properties;
    for (const auto& [name, value] : node->properties) {
      if (!properties.empty()) properties += ' ';
      properties += name + '=';
      host::append_json(properties, value);
    }
    EXPECT_EQ(properties, c.properties) << c.id;
  }
  EXPECT_EQ(state.controls.batches().back(), std::vector<std::string>{"w"});
}

// The fields that stay on the script side never reach the host, whatever
// else a record holds.
TEST(Ui, ScriptSideFieldsStayOutOfTheRecord) {
  // A leading underscore alone does not hold a field back: `_one` arrives, while `_flush`,
  // `_visible` and `__own` do not. `removed = false` shows that a field is held back by its name,
  // whatever its value.
  UiState state;
  state.run(R"(
    s = ui.view({type = 'panel', name = 's', id = 's', removed = false, on_remove = 'r', _flush = 'f',
                 event = {}, _visible = true, __own = 1, _one = 1, kept = 2})
    tick()
  )");
  const auto* node = state.controls.find("s");
  ASSERT_NE(node, nullptr);
  std::string names;
  for (const auto& [name, value] : node->properties) names += name + ' ';
  EXPECT_EQ(names, "_one kept name ");
}

// A batch's subscriptions reach the host and its on-created tasks run once
// the whole batch is created, also those a script gives while the batch is
// read (an id's `__tostring`) or while its tasks run.
TEST(Ui, EveryControlOfABatchGetsItsSubscriptionsAndTasks) {
  struct Case {
    const char* name;
    const char* script;  // queues a, b, c (in that order; queue_abc) and ticks
    const char* ran;     // the tasks that ran, in order
    const char* events;  // the host's subscriptions of a, b and c
  };
  // In the first case "a+c" proves that c is already in `ui.map` when a's task runs, and b's
  // `on_click` brings `on_mouse_down` with it. In the second, c is gone before its turn, so its
  // task is dropped and no node is found. In the third, `rawset` puts the task straight into c
  // while b's task runs, and it still gets its turn. In the fourth, `given` makes the id's
  // `__tostring` act once, however often the id is turned into text.
  const Case cases[] = {
      {"given before the tick", R"(
        queue_abc()
        cu.call_after_created(a, function(x) ran[#ran + 1] = x.id .. (ui.map.c == c and '+c' or '') end)
        b:subscribe('on_click')
        cu.call_after_created(c, function(x) ran[#ran + 1] = x.id end)
        tick()
      )",
       "a+c,c", "-|on_click,on_mouse_down|-"},
      {"a task removes a later control", R"(
        queue_abc()
        cu.call_after_created(a, function(x) ran[#ran + 1] = x.id c:remove() end)
        cu.call_after_created(b, function(x) ran[#ran + 1] = x.id end)
        cu.call_after_created(c, function(x) ran[#ran + 1] = x.id end)
        tick()
      )",
       "a,b", "-|-|-"},
      {"a task gives a later control a task", R"(
        queue_abc()
        cu.call_after_created(b, function(x)
          ran[#ran + 1] = x.id
          rawset(c, '__on_created', {function(y) ran[#ran + 1] = y.id end})
        end)
        tick()
      )",
       "b,c", "-|-|-"},
      {"the last id's text form gives the first control both", R"(
        a = ui.view({type = 'panel', name = 'a', id = 'a'})
        b = ui.view({type = 'panel', name = 'b', id = 'b'})
        c = ui.view({type = 'panel', name = 'c', id = setmetatable({}, {__tostring = function()
          if not given then
            given = true
            a:subscribe('on_click')
            cu.call_after_created(a, function(x) ran[#ran + 1] = x.id end)
          end
          return 'c'
        end})})
        tick()
      )",
       "a", "on_click,on_mouse_down|-|-"},
  };
  for (const Case& c : cases) {
    // Each case needs a state of its own, since the ids a, b and c and the globals `ran` and
    // `given` would otherwise carry over.
    UiState state;
    state.run(R"(
      cu = require 'Res/script/common/base/gui/control_util' ran = {}
      function queue_abc()
        a = ui.view({type = 'panel', name = 'a', id = 'a'})
        b = ui.view({type = 'panel', name = 'b', id = 'b'})
        c = ui.view({type = 'panel', name = 'c', id = 'c'})
      end
    )");
    state.run(c.script);
    EXPECT_EQ(state.eval("table.concat(ran, ',')"), c.ran) << c.name;
    std::string events;
    for (const char* id : {"a", "b", "c"}) {
      if (!events.empty()) events += '|';
      const auto* node = state.controls.find(id);
      std::string names;
      // A control the host no longer has counts as one without subscriptions. Both arms of the
      // conditional give a temporary vector, which the range-for keeps alive for the whole loop.
      for (const auto& name : node ? node->events : std::vector<std::string>{}) {
        names += (names.empty() ? "" : ",") + name;
      }
      events += names.empty() ? "-" : names;
    }
    EXPECT_EQ(events, c.events) << c.name;
  }
}

// A script reaches the creation queue: one it leaves with a gap and a far
// border is walked to the gap, not to the border its length reports.
TEST(Ui, AQueueAScriptMadeSparseIsWalkedToItsFirstGap) {
  // Slots 1 and 2 hold a and b, slot 3 holds a plain `true`, and the far records sit at powers of
  // two: far2 at 4, far3 at 8. The walk therefore passes 1 to 4, skips the value that is no
  // record, and ends at the empty slot 5.
  UiState state;
  state.run(R"(
    a = ui.view({type = 'panel', name = 'a', id = 'a'})
    b = ui.view({type = 'panel', name = 'b', id = 'b'})
    q = base.ui_info().wait_to_create
    -- room in the table's hash part first, so the numbers below stay there
    for i = 1, 70 do q['pad' .. i] = true end
    q[3] = true
    for k = 2, 40 do q[1 << k] = {type = 'panel', id = 'far' .. k} end
    border = #q
  )");
  // Lua may report any border of a table with gaps as its length. If this one came out as 4, the
  // test would pass without trying the far border, so that is ruled out first.
  ASSERT_GT(std::stod(state.eval("border")), 1e9) << "the queue's length reaches past its gap";
  state.run("tick()");
  for (const char* id : {"a", "b", "far2"}) EXPECT_NE(state.controls.find(id), nullptr) << id;
  EXPECT_EQ(state.controls.find("far3"), nullptr) << "past the gap";
  EXPECT_EQ(state.eval("#base.ui_info().wait_to_create"), "0") << "a fresh queue for the next tick";
}

// Until the tick a bound write only changes the queued record, so the host sees no write, the
// callback count stays 0 and the control is created with "early". After the tick the same
// assignment makes one host write and one counted call. Reading `api.title` before any write gives
// the literal text from the template.
TEST(Ui, BoundWritesBeforeCreationChangeOnlyTheRecord) {
  UiState state;
  state.run(R"(
    root, api = ui.create(ui.label({name = 'l', text = 'Hello', bind = {text = 'title'}}), 'named')
    first = api.title
    api.title = 'early'
  )");
  EXPECT_EQ(state.eval("first .. ' ' .. root.text"), "Hello early");
  EXPECT_TRUE(state.controls.writes().empty());
  EXPECT_EQ(state.eval("base.ui_info().callback"), "0");
  state.run("tick()");
  EXPECT_EQ(state.text_property("ui-1-l", "text"), "early");
  state.run("api.title = 'late'");
  ASSERT_EQ(state.controls.writes().size(), 1u);
  EXPECT_EQ(state.controls.writes()[0].property, "text");
  EXPECT_EQ(state.text_property("ui-1-l", "text"), "late");
  EXPECT_EQ(state.eval("base.ui_info().callback"), "1");
  EXPECT_EQ(state.eval("ui.bind.named == api and ui.list.named == root"), "true");
}

// A bound write reaches the host only while the control is the created one
// under its id; the host knows the id by its text.
TEST(Ui, BoundWritesReachTheHostOnlyForTheCreatedControl) {
  struct Case {
    const char* setup;
    const char* write;
    std::vector<std::string> ids;  // of the host writes the write makes
  };
  const char* plain = "api.t = 'x'";
  const Case cases[] = {
      {"c, api = ui.create(ui.label({name = 'l', bind = {text = 't'}})) tick()", plain, {"ui-1-l"}},
      {"c, api = ui.create(ui.label({id = 7, bind = {text = 't'}})) tick()", plain, {"7"}},
      {"c, api = ui.create(ui.label({name = 'l', bind = {text = 't'}})) tick() c:remove()", plain, {}},
      {R"(c, api = ui.create(ui.label({id = 'same', bind = {text = 't'}})) tick()
          ui.create(ui.label({id = 'same'})) tick())",
       plain, {}},
      // A child's `on_remove` runs while its parent is removed but still mapped.
      {R"(c, api = ui.create(ui.label({name = 'p', bind = {text = 't'}, ui.panel({name = 'c'})})) tick()
          c.child[1].on_remove = function() api.t = 'x' end)",
       "c:remove()", {}},
  };
  for (const auto& c : cases) {
    UiState state;
    state.run(c.setup);
    // Creation and removal may leave entries of their own, so the record is emptied to count only
    // what `write` causes.
    state.controls.clear_record();
    state.run(c.write);
    std::vector<std::string> ids;
    for (const auto& write : state.controls.writes()) ids.push_back(write.id);
    EXPECT_EQ(ids, c.ids) << c.setup;
    // The script side takes the value in every case, also where the host hears nothing.
    EXPECT_EQ(state.eval("c.text"), "x") << c.setup;
  }
}

// The literal text stays "raw", since the format is not applied to it. Writing "x" stores "<x>" in
// the control. The format then suspends on "wait", so `mid` still reads "<x>", and only the second
// resume stores "<wait>". The bind itself keeps the unformatted value, as `api.t` shows.
TEST(Ui, AFormatAppliesToBindWritesOnly) {
  UiState state;
  state.run(R"(
    ui.label = ui.template(function(t, store)
      local c = ui.view({type = 'label', name = t.name})
      ui.watch(c, t, store, 'text', function(v)
        if v == 'wait' then coroutine.yield() end
        return '<' .. v .. '>'
      end)
      return c
    end, 'plain_label')
    c, api = ui.create(ui.label({text = 'raw', bind = {text = 't'}}))
    literal = c.text
    api.t = 'x'
    co = coroutine.create(function() api.t = 'wait' end)
    coroutine.resume(co)
    mid = c.text
    coroutine.resume(co)
  )");
  EXPECT_EQ(state.eval("literal .. ' ' .. mid .. ' ' .. c.text .. ' ' .. api.t"), "raw <x> <wait> wait");
}

// Before creation a bound key changes the record's layout in place, from 10 to 30. After creation
// only the changed key travels, and the host merges it: width becomes 40 while height keeps its
// 20.
TEST(Ui, BoundLayoutChangesTravelAsOneKeyRecords) {
  UiState state;
  state.run(R"(
    root, api = ui.create(ui.panel({name = 'p', layout = {width = 10, height = 20},
                                    bind = {layout = {width = 'w'}}}))
    api.w = 30
  )");
  EXPECT_EQ(state.eval("root.layout.width"), "30");
  state.run("tick() api.w = 40");
  ASSERT_EQ(state.controls.writes().size(), 1u);
  std::string sent;
  host::append_json(sent, state.controls.writes()[0].value);
  EXPECT_EQ(sent, R"({"width":40})");
  EXPECT_EQ(state.text_property("ui-1-p", "layout"), R"({"height":20,"width":40})");
}

TEST(Ui, IdsNamesAndNamedCreates) {
  UiState state;
  state.run(R"(
    for i = 1, 6 do ui.view({type = 'panel', name = 'n' .. i}) end
    a = ui.create(ui.panel({}))
    b = ui.create(ui.panel({id = 'given', name = 'g'}))
    c = ui.create(ui.panel({name = 'x'}))
    keep_bind, keep_list = ui.bind, ui.list
    ui.create(ui.panel({}))
  )");
  EXPECT_EQ(state.eval("a.id .. ' ' .. b.id .. ' ' .. c.id"), "ui-7-nil given ui-9-x");
  EXPECT_EQ(state.eval("a.name .. ' ' .. b.name"), "匿名 g");
  // These creates were given no name, so nothing is entered in either table.
  EXPECT_EQ(state.eval("next(ui.bind) == nil and next(ui.list) == nil"), "true");
  EXPECT_EQ(state.eval("ui.view({}).id"), "ui-11-nil");
  // An empty table with the controls' metatable has no id to show, and reading it gives a fixed
  // text instead of nil.
  EXPECT_EQ(state.eval("setmetatable({}, getmetatable(a)).id"), "未知");
}

// The common properties follow the template: given ones are copied, ones
// the create function set but the template lacks are cleared, and bound ones
// are watched in the order of the common names; the same whether the
// template reads through a metatable or not.
TEST(Ui, CommonPropertiesFollowTheTemplate) {
  // Both templates describe the same control. The second holds its fields and its binds behind
  // `__index`, so code that walked the table with `next` or read it raw would miss them.
  const char* templates[] = {
      "{opacity = 0.5, clip = true, text = 't', bind = {opacity = 'v', z_index = 'v', clip = 'v', text = 'v'}}",
      R"(setmetatable({bind = setmetatable({}, {__index = {opacity = 'v', z_index = 'v', clip = 'v', text = 'v'}})},
                      {__index = {opacity = 0.5, clip = true, text = 't'}}))",
  };
  for (const char* tmpl : templates) {
    UiState state;
    state.run(R"(
      ui.label = ui.template(function(t, store)
        local c = ui.view({type = 'label', image = 'own.png', opacity = 1, color = 'red'})
        ui.watch(c, t, store, 'text')
        return c
      end, 'plain_label')
    )");
    state.run(std::string("c, api = ui.create(ui.label(") + tmpl + ")) tick()");
    // `image` and `color` come from the create function alone and are cleared, `opacity` goes from
    // its own 1 to the template's 0.5, and `clip` is copied in. `text` is there because the create
    // function watches it itself.
    EXPECT_EQ(state.eval("tostring(c.image) .. ' ' .. c.opacity .. ' ' .. tostring(c.clip) .. ' ' .. "
                         "tostring(c.color) .. ' ' .. c.text"),
              "nil 0.5 true nil t")
        << tmpl;
    state.controls.clear_record();
    // One name is bound to four properties, so a single assignment writes all four. `text` comes
    // first because its watch is set up inside the create function, before the common properties
    // are handled.
    state.run("api.v = 1");
    std::vector<std::string> written;
    for (const auto& write : state.controls.writes()) written.push_back(write.property);
    EXPECT_EQ(written, (std::vector<std::string>{"text", "z_index", "clip", "opacity"})) << tmpl;
  }
}

// The copy keeps the shape of the original: a table reached twice is copied once, a cycle leads
// back to the copy, table keys are copied like values, and a gap stays a gap. In the second case
// "1232" is the values 1, 2 and 3 followed by the length 2.
TEST(Ui, DeepCopy) {
  struct Case {
    const char* body;  // of a function returning what the copy shows
    const char* expected;
  };
  const Case cases[] = {
      {"return ui.deep_copy(5)", "5"},
      {"local t = {1, 2, x = 3} local c = ui.deep_copy(t) return c ~= t and c[1] .. c[2] .. c.x .. #c", "1232"},
      {"local t = {a = {b = {1}}} local c = ui.deep_copy(t) return c.a ~= t.a and c.a.b ~= t.a.b and c.a.b[1]", "1"},
      {"local t = {} t.self = t local c = ui.deep_copy(t) return c.self == c and c ~= t", "true"},
      {"local s = {} local c = ui.deep_copy({s, s, {s}}) return c[1] == c[2] and c[3][1] == c[1] and c[1] ~= s",
       "true"},
      {"local k = {} local c = ui.deep_copy({[k] = 1}) local ck = next(c) return ck ~= k and c[ck]", "1"},
      {"local t = {} t[3] = 'c' t[1] = 'a' local c = ui.deep_copy(t) return tostring(c[2]) .. c[1] .. c[3]", "nilac"},
  };
  UiState state;
  for (const auto& c : cases) {
    // `eval` takes an expression, so the statements of a body are wrapped in a function that is
    // called on the spot.
    EXPECT_EQ(state.eval(std::string("(function() ") + c.body + " end)()"), c.expected) << c.body;
  }
}

// The copy of 900 levels is followed down to its innermost table, which has to be empty like the
// original's. With 5000 levels the copy raises an error that names its limit of 1000, which
// `pcall` can catch, rather than exhausting the stack.
TEST(Ui, DeepCopyRefusesRecordsNestedTooDeeply) {
  UiState state;
  state.run(R"(
    function nested(depth)
      local record = {}
      for _ = 1, depth do record = {record} end
      return record
    end
  )");
  EXPECT_EQ(state.eval("(function() local c = ui.deep_copy(nested(900)) for _ = 1, 900 do c = c[1] end "
                       "return next(c) == nil end)()"),
            "true");
  EXPECT_EQ(state.eval("select(2, pcall(ui.deep_copy, nested(5000)))"),
            "deep_copy: records nested deeper than 1000 levels");
}

// A plain panel becomes static by default. The default stays away once the template gives
// `enable`, even as false, once scrolling is on, or once an event is given or bound, and the
// viewport does not get it either. An explicit `static = false` is kept, which is why the results
// tell "false" from "nil".
TEST(Ui, StaticDefault) {
  struct Case {
    const char* tmpl;
    const char* expected;
  };
  const Case cases[] = {
      {"ui.panel({})", "true"},
      {"ui.panel({enable = false})", "nil"},
      {"ui.panel({static = false})", "false"},
      {"ui.panel({enable_scroll = true})", "nil"},
      {"ui.panel({event = {on_click = function() end}})", "nil"},
      {"ui.panel({bind = {event = {on_click = 'click'}}})", "nil"},
      {"ui.viewport({})", "nil"},
  };
  for (const auto& c : cases) {
    UiState state;
    // The new templates register under names of their own, because a type name that is already
    // taken is refused. This panel also passes `enable_scroll` on to the control.
    state.run(R"(
      ui.viewport = ui.template(function(t) return ui.view({type = 'viewport', name = t.name}) end, 'plain_viewport')
      ui.panel = ui.template(function(t) local c = ui.view({type = 'panel'}) c.enable_scroll = t.enable_scroll return c end, 'plain_panel')
    )");
    state.run(std::string("c = ui.create(") + c.tmpl + ")");
    EXPECT_EQ(state.eval("tostring(c.static)"), c.expected) << c.tmpl;
  }
}

// Numbers are given parent first (top 1, mid 2, leaf 3, side 4), but removal finishes a control's
// children before the control itself: 3, 2, 4, 1. When `on_remove` runs, the control is already
// out of both maps, so a handler cannot find it by its id. A second `remove` does nothing and
// returns false.
TEST(Ui, RemovalGoesChildrenFirstThenTheHostThenOnRemove) {
  UiState state;
  state.run(R"(
    order = {}
    root = ui.create(ui.panel({name = 'top', ui.panel({name = 'mid', ui.label({name = 'leaf'})}),
                                ui.label({name = 'side'})}))
    tick()
    local function watch(c)
      c.on_remove = function(self)
        order[#order + 1] = self.name .. ':' .. tostring(ui.map[self.id] == nil) .. ':' ..
          tostring(base.ui_info().ui_map[self.id] == nil)
      end
      for _, child in ipairs(c.child) do watch(child) end
    end
    watch(root)
    first = root:remove()
    again = root:remove()
  )");
  EXPECT_EQ(state.eval("table.concat(order, ' ')"),
            "leaf:true:true mid:true:true side:true:true top:true:true");
  EXPECT_EQ(state.eval("tostring(first) .. tostring(again)"), "truefalse");
  EXPECT_EQ(state.controls.removals(),
            (std::vector<std::string>{"ui-3-leaf", "ui-2-mid", "ui-4-side", "ui-1-top"}));
  EXPECT_EQ(state.controls.find("ui-1-top"), nullptr);
  EXPECT_EQ(state.eval("#ui.map.main.child"), "0");
}

// The removed control drops out of the queue, so the batch holds only `kept`. The host is still
// told of the removal, although it never had a control with that id.
TEST(Ui, AControlRemovedWhileWaitingIsNeverCreated) {
  UiState state;
  state.run(R"(
    gone = ui.create(ui.panel({name = 'gone'}))
    kept = ui.create(ui.panel({name = 'kept'}))
    gone:remove()
    tick()
  )");
  EXPECT_EQ(state.batch(1), std::vector<std::string>{"ui-2-kept"});
  EXPECT_EQ(state.controls.removals(), std::vector<std::string>{"ui-1-gone"});
  EXPECT_EQ(state.eval("ui.map['ui-1-gone'] == nil and gone.removed"), "true");
}

// `ui.map` is keyed by the number 7 while the host uses the text "7". Removal has to clear the
// entry under the original key, or the removed control would stay in the map.
TEST(Ui, AControlWithANumberIdLeavesNoEntryBehindWhenRemoved) {
  UiState state;
  state.run(R"(
    numbered = ui.create(ui.panel({id = 7, name = 'numbered'}))
    tick()
    before = ui.map[7] == numbered
    numbered:remove()
  )");
  EXPECT_EQ(state.eval("before"), "true");
  EXPECT_EQ(state.controls.removals(), std::vector<std::string>{"7"});
  EXPECT_EQ(state.eval("ui.map[7] == nil"), "true");
}

// When `old` is removed, its id already stands for `new`. Sending the removal to the host would
// delete the wrong control there, so nothing is sent until `new` itself goes.
TEST(Ui, RemovingAControlWhoseIdWasTakenLeavesTheLaterOne) {
  UiState state;
  state.run(R"(
    old = ui.create(ui.panel({id = 'same', name = 'old'}))
    tick()
    new = ui.create(ui.panel({id = 'same', name = 'new'}))
    tick()
    old:remove()
  )");
  EXPECT_TRUE(state.controls.removals().empty());
  EXPECT_EQ(state.eval("ui.map.same == new"), "true");
  EXPECT_EQ(state.text_property("same", "name"), "new");
  state.run("new:remove()");
  EXPECT_EQ(state.controls.removals(), std::vector<std::string>{"same"});
}

// The child is removed first, so its error comes before the parent's handler has run. The error
// goes to the log and `root:remove()` carries on, which `done` proves.
TEST(Ui, OnRemoveErrorsAreReportedAndRemovalGoesOn) {
  UiState state;
  state.run(R"(
    root = ui.create(ui.panel({name = 'p', ui.panel({name = 'c'})}))
    root.child[1].on_remove = function() error('boom') end
    done = false
    root.on_remove = function() done = true end
    root:remove()
  )");
  EXPECT_EQ(state.eval("done"), "true");
  const auto errors = state.lines(host::Level::error);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

// Each row holds two labels and the root has number 1, so two rows take the ids 2 to 5. With five
// rows there are ten children, and the first label of row 4 is child (4 - 1) * 2 + 1 = 7.
// Shrinking to three rows keeps the first six children as they were.
TEST(Ui, SetArrayGrowsAndShrinksRows) {
  UiState state;
  state.run(R"(
    root, api = ui.create(ui.panel({name = 'list', array = 2,
        ui.label({name = 'a', text = 'lit', bind = {text = 'title'}}), ui.label({name = 'b'})}))
    rows2 = ids(root.child)
    root.__set_array(5)
    rows5 = #root.child
    api.title[4] = 'four'
    fourth = root.child[7].text
    root.__set_array(3)
    rows3 = ids(root.child)
  )");
  EXPECT_EQ(state.eval("rows2"), "ui-2-a,ui-3-b,ui-4-a,ui-5-b");
  EXPECT_EQ(state.eval("rows5 .. ' ' .. fourth"), "10 four");
  EXPECT_EQ(state.eval("rows3"), "ui-2-a,ui-3-b,ui-4-a,ui-5-b,ui-6-a,ui-7-b");
  // Row 5 is gone, yet its bound value can still be read through the api.
  EXPECT_EQ(state.eval("root.array .. ' ' .. api.title[3] .. ' ' .. tostring(api.title[5])"), "3 lit lit");
  // A panel created without `array` has no rows to change, so `ui.set_array` leaves its single
  // child alone. The other way round, a repeated panel refuses `add_child`, since its children
  // belong to its rows.
  state.run(R"(
    plain = ui.create(ui.panel({name = 'plain', ui.label({})}))
    ui.set_array(plain, 4, {ui.label({})}, base.bind())
    repeated_add = root:add_child(ui.view({type = 'panel'}))
  )");
  EXPECT_EQ(state.eval("#plain.child .. ' ' .. tostring(plain.array)"), "1 nil");
  EXPECT_EQ(state.eval("repeated_add"), "false");
  // Called through `ui.gui` with an id, `set_array` changes the script's tree as well: one row of
  // two labels is left.
  state.run("ui.gui.set_array(root.id, 1)");
  EXPECT_EQ(state.eval("#root.child"), "2");
}

// c is moved while it still waits, so the host creates it under a straight away. Passing nil or a
// table marked `__not_ui` returns true but adds no child. A removed control refuses children, and
// after that failed call c still has a as its parent.
TEST(Ui, AddChildMovesOnTheScriptSideOnly) {
  UiState state;
  state.run(R"(
    a = ui.create(ui.panel({name = 'a'}))
    b = ui.create(ui.panel({name = 'b'}))
    tick()
    c = ui.create(ui.panel({name = 'c'}))
    ok1 = a:add_child(c)
    ok2 = a:add_child(b)
    ok3 = a:add_child(nil)
    ok4 = a:add_child({__not_ui = true})
    tick()
    b:remove()
    ok5 = b:add_child(c)
  )");
  EXPECT_EQ(state.eval("tostring(ok1) .. tostring(ok2) .. tostring(ok3) .. tostring(ok4) .. tostring(ok5)"),
            "truetruetruetruefalse");
  EXPECT_EQ(state.controls.find("ui-3-c")->parent, "ui-1-a");  // created after the move
  EXPECT_EQ(state.controls.find("ui-2-b"), nullptr);
  EXPECT_EQ(state.eval("ids(a.child) .. ' ' .. tostring(c.parent == a)"), "ui-3-c true");
}

// Two settings decide together what the host shows: the visibility set by `set_visible` and the
// bound `show`. The host gets true only while both are true, so making a control visible again
// must not undo a `show` of false, nor may `show = true` reveal a hidden control.
TEST(Ui, SetVisibleAndShow) {
  UiState state;
  state.run(R"(
    c, api = ui.create(ui.panel({name = 'p', bind = {show = 'show'}}))
    tick()
    c:set_visible(false)
  )");
  EXPECT_EQ(state.text_property("ui-1-p", "show"), "false");
  state.run("api.show = false; c:set_visible(true)");
  EXPECT_EQ(state.controls.writes().size(), 2u);  // the hide, then show false
  EXPECT_EQ(state.text_property("ui-1-p", "show"), "false");
  state.run("c:set_visible(false); api.show = true");
  EXPECT_EQ(state.text_property("ui-1-p", "show"), "false");
  state.run("c:set_visible(true)");
  EXPECT_EQ(state.text_property("ui-1-p", "show"), "true");
  // Hidden before its creation, w reaches the host with `show` already false in its record.
  state.run("w = ui.create(ui.panel({name = 'w'})); w:set_visible(false); tick()");
  EXPECT_EQ(state.text_property("ui-2-w", "show"), "false");
}

// The form starts at the control and follows the parents up to the root. Quotes and line breaks in
// names are escaped, and since the generated id contains the name, the id is escaped in the same
// way.
TEST(Ui, TheTextFormRunsUpToTheRoot) {
  UiState state;
  state.run(R"(
    root = ui.create(ui.panel({ui.label({name = 'say "hi"\n'})}))
  )");
  EXPECT_EQ(state.eval("tostring(root.child[1])"),
            "{label|\"ui-2-say \\\"hi\\\"\\\n\"|\"say \\\"hi\\\"\\\n\"} <- {panel|\"ui-1-nil\"|\"匿名\"} <- "
            "{main|\"main\"|\"匿名\"}");
}

// Setting the opacity is recorded as a property write, while `set_line_width` and `subscribe` are
// recorded as calls. Five functions are called and the counter stands at 4. Fetching a function
// from the proxy without calling it adds nothing, and the same name gives the same function each
// time.
TEST(Ui, TheCountingProxy) {
  UiState state;
  state.run(R"(
    c = ui.create(ui.panel({name = 'p'}))
    tick()
    ui.gui.set_opacity(c.id, 0.5)
    ui.gui.set_line_width(c.id, 3)
    ui.gui.subscribe(c.id, 'on_click')
    text = ui.gui.get_opacity(c.id)
    ui.gui.set_show('nobody', true)
    same = ui.gui.set_opacity == ui.gui.set_opacity
  )");
  ASSERT_EQ(state.controls.writes().size(), 1u);
  EXPECT_EQ(state.controls.writes()[0].property, "opacity");
  const auto& calls = state.controls.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].name, "set_line_width");
  EXPECT_EQ(calls[1].name, "subscribe");
  // Subscribing through `ui.gui` adds exactly the event named. A control's own `subscribe` would
  // add `on_mouse_down` to `on_click`.
  EXPECT_EQ(state.controls.find("ui-1-p")->events, std::vector<std::string>{"on_click"});
  EXPECT_EQ(state.eval("text"), "0.5");
  EXPECT_EQ(state.eval("base.ui_info().callback"), "4");
  EXPECT_EQ(state.eval("same"), "true");
}

// A function has one owner at a time: registering `moved` on b takes it over from a, so the first
// tick calls it once and not twice. Removing b then drops it, and `stop()` drops the callback of
// a, so the second tick adds nothing and `got` stays at two entries. An error in one callback is
// logged and does not keep the others from running.
TEST(Ui, TickCallbacks) {
  UiState state;
  state.run(R"(
    got = {}
    a = ui.create(ui.panel({name = 'a'}))
    b = ui.create(ui.panel({name = 'b'}))
    stop = a:on_tick(function(ms) got[#got + 1] = 'a' .. ms end)
    b:on_tick(function(ms) error('tick failed') end)
    moved = function(ms) got[#got + 1] = 'm' .. ms end
    a:on_tick(moved)
    b:on_tick(moved)
    tick(20)
    b:remove()
    stop()
    tick(30)
  )");
  EXPECT_EQ(state.eval("#got .. ' ' .. tostring(base.ui_info().tick_map[moved])"), "2 nil");
  // The order of the callbacks within a tick is left open, so either position is accepted.
  EXPECT_EQ(state.eval("(got[1] == 'a20' or got[2] == 'a20') and (got[1] == 'm20' or got[2] == 'm20')"),
            "true");
  const auto errors = state.lines(host::Level::error);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("tick failed"), std::string::npos);
}

// The search goes depth first: `deep` lies below x, the first child, and so comes before `later`,
// although that one is nearer the root. A mark inside a repeated panel gives no slot.
TEST(Ui, SlotIsTheFirstMarkedNode) {
  UiState state;
  state.run(R"(
    root, api, slot = ui.create(ui.panel({ui.panel({name = 'x', ui.panel({name = 'deep', imgui_slot = true})}),
                                          ui.panel({name = 'later', imgui_slot = true})}))
    _, _, none = ui.create(ui.panel({array = 1, ui.panel({imgui_slot = true})}))
  )");
  EXPECT_EQ(state.eval("slot.name .. ' ' .. tostring(none)"), "deep nil");
}

// Calling a template with a table tags that same table and returns it. Calling it with a string
// returns a constructor that adds the string to the part tags. A name can be registered once: the
// second attempt returns nil, logs an error and leaves the first create function in place.
TEST(Ui, TemplatesAndTheirConstructors) {
  UiState state({.args = {{"inner", ""}}});
  state.run(R"(
    t = {name = 'n'}
    same = ui.panel(t) == t
    tagged = ui.panel('head')({id = 'i'})
    again = ui.template(function(t) return ui.view({type = 'second'}) end, 'panel')
    c = ui.create(ui.panel({}))
  )");
  EXPECT_EQ(state.eval("tostring(again)"), "nil") << "a second registration is refused";
  EXPECT_EQ(state.eval("tostring(same) .. ' ' .. t.__ui_type .. ' ' .. tagged.__part_tags[1]"),
            "true panel head");
  EXPECT_EQ(state.eval("t.meta_info_str"), "=(test)  3 n");
  EXPECT_EQ(state.eval("tagged.meta_info_str"), "=(test)  4 i");
  EXPECT_EQ(state.eval("c.type"), "panel") << "the registered type stays";
  EXPECT_EQ(state.lines(host::Level::error), std::vector<std::string>{"repeat register ui:panel"});
  EXPECT_EQ(state.eval("select(2, pcall(ui.create, {__ui_type = 'nothing'})):match('no control type') ~= nil"),
            "true");
}

// `ui.flush(root)` marks a root only between "collect" and "stop", and the call without arguments
// removes what was marked. So a goes, along with its entry in `ui.list`, while b was passed after
// "stop" and stays.
TEST(Ui, FlushCollectsMarkedNamedRoots) {
  UiState state;
  state.run(R"(
    ui.flush('collect')
    a = ui.create(ui.panel({}), 'a')
    ui.flush(a)
    ui.flush('stop')
    b = ui.create(ui.panel({}), 'b')
    ui.flush(b)
    ui.flush()
  )");
  EXPECT_EQ(state.eval("tostring(a.removed) .. tostring(b.removed) .. tostring(ui.list.a) .. tostring(ui.list.b == b)"),
            "truenilniltrue");
}

TEST(Ui, HotReloadHandlerClearsTheRoot) {
  // This uses TestState because UiState would have run `start_up()` in its constructor, before the
  // global could be replaced.
  TestState state;
  // A script's own function under the global's name is not where the
  // control tree registers.
  state.run(R"(
    register = register_reload_event
    register_reload_event = function() error("the global was called") end
  )");
  state.start_up();
  state.run(kTypes);
  state.run(R"(
    a = ui.create(ui.panel({}))
    b = ui.create(ui.panel({}))
    reload()
    c = ui.create(ui.panel({}))
  )");
  // The reload removed both panels and set the numbering back, so c gets the number 1 again.
  EXPECT_EQ(state.eval("tostring(a.removed) .. tostring(b.removed) .. ' ' .. c.id .. ' ' .. #ui.map.main.child"),
            "truetrue ui-1-nil 1");
  // The handler is kept under its name: a script's handler of that name takes its place.
  state.run(R"(
    register("ui_remove_main_children", function() replaced = true end)
    reload()
  )");
  // With the handler replaced, the reload no longer clears the root, so c stays.
  EXPECT_EQ(state.eval("tostring(replaced) .. ' ' .. tostring(c.removed)"), "true nil");
}

// Two steps of 50 ms complete the 100 ms, giving 0.5 and exactly 1.0. The third step finds the
// animation finished and must not call the function again.
TEST(Ui, AnimationStepsReachTheCallback) {
  UiState state;
  state.run(R"(
    c = ui.create(ui.panel({name = 'p'}))
    tick()
    steps = {}
    ui.gui.animate(c.id, 'opacity', function(v) steps[#steps + 1] = v end, 0, 1, 'linear', 100)
  )");
  state.controls.advance(50);
  state.controls.advance(50);
  state.controls.advance(50);
  EXPECT_EQ(state.eval("table.concat(steps, ',')"), "0.5,1.0");
}

TEST(Ui, DumpOfASmallTreeWithRectangles) {
  UiState state;
  state.run(R"(
    ui.create(ui.panel({name = 'bar', id = 'bar',
      layout = {grow_width = 1, height = 100, direction = 'row', row_content = 'space_between', padding = 10},
      ui.label({id = 'l', text = 'hi', layout = {width = 200, grow_height = 1, margin = {left = 5}}}),
      ui.panel({id = 'r', layout = {width = 100, height = 40, col_self = 'end'}})}))
    ui.create(ui.panel({id = 'box', layout = {grow_width = 0.5, ratio = {2, 1}, translate = {0, 0.1}}}))
    tick()
  )");
  // The bar fills the width and is centred: y = (720 - 100) / 2 = 310. Label l starts at padding
  // 10 plus margin 5 = 15 and is 100 - 2 * 10 = 80 high. Panel r ends at the padding on both axes:
  // x = 1280 - 10 - 100 = 1170, y = 410 - 10 - 40 = 360. The box is 640 wide and, by its ratio,
  // 320 high. Its y is the centred 200 plus 0.1 * 720 = 72. The bar does not push it down.
  EXPECT_EQ(state.controls.dump_json(),
            R"([{"id":"main","type":"panel","parent":"","properties":{"clip":false,"fix_scale":true,)"
            R"("image":"","layout":{"grow_height":1,"grow_width":1},"static":true,"z_index":0},)"
            R"("rect":{"x":0,"y":0,"width":1280,"height":720},"children":[)"
            R"({"id":"bar","type":"panel","parent":"main","properties":{"layout":{"direction":"row",)"
            R"("grow_width":1,"height":100,"padding":10,"row_content":"space_between"},"name":"bar",)"
            R"("static":true},"rect":{"x":0,"y":310,"width":1280,"height":100},"children":[)"
            R"({"id":"l","type":"label","parent":"bar","properties":{"font":{"family":"Microsoft Yahei","size":14},"layout":{"grow_height":1,)"
            R"("margin":{"left":5},"width":200},"static":true,"text":"hi"},)"
            R"("rect":{"x":15,"y":320,"width":200,"height":80},"children":[]},)"
            R"({"id":"r","type":"panel","parent":"bar","properties":{"layout":{"col_self":"end",)"
            R"("height":40,"width":100},"static":true},)"
            R"("rect":{"x":1170,"y":360,"width":100,"height":40},"children":[]}]},)"
            R"({"id":"box","type":"panel","parent":"main","properties":{"layout":{"grow_width":0.5,)"
            R"("ratio":[2,1],"translate":[0,0.1]},"static":true},)"
            R"("rect":{"x":320,"y":272,"width":640,"height":320},"children":[]}]}])"
            "\n");
}

}  // namespace

namespace {

// The timer queues the control during the frame, and the UI tick of that same frame creates it. If
// the tick ran before the timers, the second batch would come only with the next frame.
TEST(Ui, EachFrameRunsTheUiTickAfterTheTimers) {
  UiState state;
  state.run(R"(
    seen = {}
    base.wait(16, function()
      c = ui.create(ui.panel({name = 'from_timer'}))
      seen[#seen + 1] = 'timer'
    end)
  )");
  state.driver->frame(16);
  ASSERT_EQ(state.controls.batches().size(), 2u);
  EXPECT_EQ(state.batch(1), std::vector<std::string>{"ui-1-from_timer"});
  EXPECT_EQ(state.eval("ui.map[c.id] == c"), "true");
}

// Here the control was already created when the reload came, so the host has to be told of its
// removal too. The number 1 can then be given out again without meeting the old control.
TEST(Ui, AReloadRemovesTheRootsChildrenAndRestartsNumbering) {
  UiState state;
  state.run(R"(
    a = ui.create(ui.panel({}))
    tick()
    reload()
    b = ui.create(ui.panel({}))
  )");
  EXPECT_EQ(state.eval("tostring(a.removed) .. ' ' .. b.id .. ' ' .. #ui.map.main.child"), "true ui-1-nil 1");
  EXPECT_EQ(state.controls.removals(), std::vector<std::string>{"ui-1-nil"});
}

}  // namespace

namespace {

// `slow` runs once per row, so the array of 2 suspends twice and growing to 3 suspends once more.
// The yield in `on_remove` then passes through `remove()`. Each call of `co` hands out one of
// these values until "done" brings the results.
TEST(Ui, CreationAndRemovalSuspendThroughTheirCallbacks) {
  UiState state;
  state.run(R"(
    waits = 0
    ui.slow = ui.template(function(t, store)
      waits = waits + 1
      coroutine.yield('made ' .. tostring(t.name))
      local c = ui.view({type = 'panel', name = t.name})
      ui.watch(c, t, store, 'text')
      return c
    end, 'slow')
    co = coroutine.wrap(function()
      local root, api, slot = ui.create(ui.panel({name = 'top', array = 2,
        ui.slow({name = 'a', text = 'x', bind = {text = 'v'}})}), 'slow_tree')
      ui.gui.set_array(root.id, 3)
      root.on_remove = function() coroutine.yield('removing') end
      local removed = root:remove()
      return 'done', root, api, removed
    end)
    steps = {}
    repeat
      local step, r, a, removed = co()
      steps[#steps + 1] = step
      if step == 'done' then root, api, removed_result = r, a, removed end
    until step == 'done'
  )");
  EXPECT_EQ(state.eval("table.concat(steps, ',')"), "made a,made a,made a,removing,done");
  EXPECT_EQ(state.eval("#root.child .. ' ' .. tostring(removed_result) .. ' ' .. tostring(root.removed)"),
            "0 true true");
  // The removed root still has its row count and its bound values, and `ui.list` still holds it
  // under its name.
  EXPECT_EQ(state.eval("root.array .. ' ' .. api.v[3] .. ' ' .. tostring(ui.list.slow_tree == root)"),
            "3 x true");
  state.run("tick()");
  EXPECT_EQ(state.controls.batches().size(), 1u) << "all removed while waiting: the root alone";
}

}  // namespace

namespace {

// A chain of controls far deeper than any real screen, built by a script:
// creation, layout, the dump and removal walk it without deep C++ recursion.
TEST(Ui, AVeryDeepChainIsCreatedLaidOutDumpedAndRemoved) {
  UiState state;
  state.run(R"(
    -- Templates nest at most 1000 levels: the chain is made of parts of
    -- 500, each moved under the leaf of the one before.
    local function part(leaf)
      local t = ui.panel({name = 'leaf', layout = leaf and {width = 3, height = 4} or nil})
      for i = 1, 499 do t = ui.panel({name = 'n', t}) end
      local top = ui.create(t)
      local bottom = top
      while bottom.child[1] do bottom = bottom.child[1] end
      return top, bottom
    end
    local bottom
    root, bottom = part(false)
    for i = 2, 100 do
      local top, next_bottom = part(i == 100)
      assert(bottom:add_child(top))
      bottom = next_bottom
    end
    tick()
    leaf_id = bottom.id
  )");
  ASSERT_NE(state.controls.find(state.eval("leaf_id")), nullptr);
  EXPECT_EQ(state.controls.find(state.eval("leaf_id"))->type, "panel");
  // 100 parts of 500 controls make 50000, and the walk up from the leaf also counts the root. The
  // count proves that every part was joined to the one before.
  EXPECT_EQ(state.eval("(function() local n, c = 0, ui.map[leaf_id] while c do n = n + 1 c = c.parent end return n end)()"),
            "50001");  // the chain and the root above it
  // Only the last leaf was given a layout. `select(3, ...)` skips x and y and leaves its width and
  // height.
  EXPECT_EQ(state.eval("string.format('%g,%g', select(3, ui.map[leaf_id]:rect()))"), "3,4");
  EXPECT_NE(state.controls.dump_json().find(state.eval("leaf_id")), std::string::npos);
  state.run("root:remove() tick()");
  EXPECT_EQ(state.controls.find(state.eval("leaf_id")), nullptr);
}

}  // namespace

namespace {

// A template that raises part-way through a creation: nothing that
// creation made reaches the host or stays reachable from the root, whether
// it raises at once, after a create function suspended, or while a row of
// `set_array` is being made.
TEST(Ui, AFailedCreationLeavesNothingOfItsBatch) {
  const char* const failures[] = {
      "ui.create(ui.panel({name = 'outer', ui.panel({name = 'inner', ui.flaky({})})}))",
      "ui.create(ui.panel({name = 'outer', ui.waits({}), ui.panel({name = 'inner', ui.flaky({})})}))",
      "rows.__set_array(3)",
  };
  for (const char* failure : failures) {
    UiState state;
    state.run(R"(
      ui.flaky = ui.template(function()
        if fail then error('bad template', 0) end
        return ui.view({type = 'panel'})
      end, 'flaky')
      ui.waits = ui.template(function() coroutine.yield() return ui.view({type = 'panel'}) end, 'waits')
      rows = ui.create(ui.panel({name = 'rows', array = 1, ui.panel({name = 'row', ui.flaky({})})}))
      tick()
      before = #ui.map.main.child
      fail = true
    )");
    state.controls.clear_record();
    // The failure runs in a coroutine because `ui.waits` yields. That first yield gives nothing,
    // so `first[1]` is nil and the coroutine is resumed once more, while the other cases finish in
    // the first call. The queue is measured before the tick, as the tick would empty it anyway.
    state.run(std::string("co = coroutine.wrap(function() return pcall(function() ") + failure +
              " end) end)\nfirst = {co()}\nif first[1] == nil then first = {co()} end\n"
              "waiting = #base.ui_info().wait_to_create\ntick()");
    EXPECT_EQ(state.eval("tostring(first[1]) .. ' ' .. tostring(first[2])"), "false bad template") << failure;
    EXPECT_TRUE(state.controls.batches().empty()) << failure;
    // `and` returns its right side, so "1" says two things: the root has as many children as
    // before, and `rows` still has its single row.
    EXPECT_EQ(state.eval("#ui.map.main.child == before and #rows.child"), "1") << failure;
    EXPECT_EQ(state.eval("waiting"), "0") << failure;
  }
}

}  // namespace

namespace {

// A property of tables shared at every level asks for 2^32 copies: the
// copy stops at its bound with a warning and the state goes on; a plain
// large record is copied whole.
TEST(Ui, APropertyOfSharedTablesIsCopiedUpToTheBound) {
  UiState state;
  state.run(R"(
    local t = {leaf = 1}
    for i = 1, 31 do t = {a = t, b = t} end
    shared = ui.create(ui.panel({id = 'shared'}))
    plain = ui.create(ui.panel({id = 'plain'}))
    tick()
    ui.gui.set_data(shared.id, t)
    local list = {}
    for i = 1, 50000 do list[i] = i end
    ui.gui.set_data(plain.id, list)
  )");
  const auto warnings = state.lines(host::Level::warn);
  // Exactly one warning means that the shared property ran into the bound and the plain list did
  // not.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("a control value holds more than 262144 values"), std::string::npos);
  ASSERT_NE(state.controls.find("shared"), nullptr);
  const auto* plain = state.controls.property("plain", "data");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(std::get<std::shared_ptr<host::ControlTable>>(*plain)->list.size(), 50000u);
  EXPECT_EQ(state.state->run_string("assert(1 + 1 == 2)").ok, true);
}

}  // namespace
