// Class-based components: type names, the order of creation seen through
// the hooks, props, caller binds, placeholders, the merge into the root,
// removal and the focus base.
#include "test_state.hpp"

namespace {

using testing_support::TestState;

// `steps` collects what the hooks see; `Probe` is a component that records
// each step of its creation and removal.
constexpr const char* kSetup = R"(
  ui = base.ui
  function tick() game_events.on_ui_tick(16) end
  steps = {}
  function step(s) steps[#steps + 1] = s end
  function seen() local s = table.concat(steps, ' ') steps = {} return s end

  Probe = ui.component('probe')
  function Probe:define()
    step('define')
    self.props = {
      late = {default = 'l', priority = 1, setter = function(v) step('late=' .. v .. (self.ui and '+ui' or '')) end},
      mid = {default = 'm', setter = function(v) step('mid=' .. v) end},
      early = {default = 'e', priority = -1, setter = function(v) step('early=' .. v) end},
      plain = {},
    }
    self.template = ui.panel({name = 'inner', show = self.bind.visible, layout = {height = 50, width = self.bind.w},
      ui.label({bind = {text = 'caption'}})})
  end
  function Probe:after_define() step('after_define:' .. tostring(self.template.bind == nil)) end
  function Probe:init() step('init:' .. self.ui.type .. ':' .. tostring(ui.map[self.ui.id] ~= nil)) end
  function Probe:on_update(ms) step('update ' .. ms) end
  function Probe:on_remove() step('on_remove:' .. tostring(self.__is_removed)) end
  function handle(name) return {remove = function() step('remove ' .. name) end} end
)";

// Each test builds its own state, so type name counters, stores and the step log start fresh. The
// setup script needs base.ui and therefore runs after start_up.
struct ComponentState : TestState {
  ComponentState() {
    start_up();
    run(kSetup);
  }
};

// The first declaration of a name gets no number and later ones get 2, 3 and so on. The count goes
// by the name alone: passing a parent class, as c does, makes no difference to it.
TEST(Components, RedeclaredNamesAreCounted) {
  ComponentState state;
  state.run(R"(
    a = ui.component('x') b = ui.component('x') c = ui.component('x', a)
    names = a.__component.__cname .. ' ' .. b.__component.__cname .. ' ' .. c.__component.__cname
    t = c({})
  )");
  EXPECT_EQ(state.eval("names"), "cui_x cui_x2 cui_x3");
  EXPECT_EQ(state.eval("t.__ui_type"), "cui_x3");
  EXPECT_EQ(state.eval("tostring(instance_of(c.__component, a.__component)) .. ' ' .. a.__component.super.__cname"),
            "true base_component");
  // The method is written after both classes exist. That c finds it too shows that inherited
  // methods are looked up in a's class and not fixed at declaration.
  state.run("function a:hello() return 'hi' end");
  EXPECT_EQ(state.eval("a.__component.hello() .. c.__component.hello()"), "hihi") << "the handle writes the class";
}

// The log shows the order of hooks: define, after_define, the prop setters, then init. A lower
// priority number goes first and a missing one counts as 0, so early (-1) precedes mid (0) and
// late (1). The plain prop has no setter and leaves no trace.
TEST(Components, CreationRunsItsStepsInOrder) {
  ComponentState state;
  state.run(R"(
    root, api = ui.create(ui.panel({Probe({name = 'p', mid = 'given', layout = {width = 100}})}))
    p = root.child[1]
  )");
  // The "+ui" shows that self.ui is already set when the setters run. The final "false" shows that
  // ui.map does not yet list the root while init runs, so init cannot find its own control there
  // by id.
  EXPECT_EQ(state.eval("seen()"),
            "define after_define:true early=e mid=given late=l+ui init:panel:false")
      << "props after the controls are made, in priority order, then init";
  // The merge goes key by key inside layout: the caller's width of 100 takes the place of the
  // template's placeholder, while the height of 50 from the template survives.
  EXPECT_EQ(state.eval("p.name .. ' ' .. p.layout.width .. ' ' .. p.layout.height"), "p 100 50")
      << "the caller's keys are merged into the root";
  // The component has a bind store of its own, filed under its type name; it is not the store that
  // ui.create returned for the surrounding panel.
  EXPECT_EQ(state.eval("ui.list.cui_probe == p and ui.bind.cui_probe ~= api"), "true");
  state.run("tick()");
  EXPECT_EQ(state.eval("seen()"), "update 16");
}

// Both ways of writing a placeholder, self.bind.visible and the string in bind = {text =
// 'caption'}, end in the same store, and writing to it changes the finished controls. Nested
// fields such as layout.width are reached as well.
TEST(Components, PlaceholdersBecomeBindsOfTheComponentsOwnStore) {
  ComponentState state;
  state.run(R"(
    p = ui.create(Probe({}))
    inner_bind = ui.bind.cui_probe
    inner_bind.visible = false
    inner_bind.w = 30
    inner_bind.caption = 'hello'
  )");
  EXPECT_EQ(state.eval("tostring(p.show) .. ' ' .. p.layout.width .. ' ' .. p.child[1].text"), "false 30 hello");
}

TEST(Components, PropsReadTheWrittenValueElseTheCallersElseTheDefault) {
  ComponentState state;
  // The setter of counted keeps its whole argument list, with its length in n, because the
  // previous value may be nil in the middle of it.
  state.run(R"(
    Props = ui.component('props')
    function Props:define()
      self.props = {
        counted = {default = 0, setter = function(...) calls = {n = select('#', ...), ...} end},
        given = {default = 'd'},
        absent = {},
        own = {setter = function(v, prev, default, raw) raw(v .. '!') step('own ' .. v) end},
        replaced = {setter = function(v) return v * 2 end},
      }
      self.template = ui.panel({})
    end
    function Props:init() instance = self end
    ui.create(Props({given = 'caller', replaced = 2}))
    props = instance.props
  )");
  EXPECT_EQ(state.eval("calls[1] .. ' ' .. tostring(calls[2]) .. ' ' .. calls[3] .. ' ' .. type(calls[4])"),
            "0 nil 0 function")
      << "a setter with no caller value runs once with (default, nil, default, raw set)";
  // A value returned by a setter is what gets stored: the caller's 2 becomes 4. A declared prop
  // without any value reads as nil.
  EXPECT_EQ(state.eval("props.given .. ' ' .. tostring(props.absent) .. ' ' .. props.replaced"), "caller nil 4");
  state.run("props.own = 'x' props.absent = nil");
  // The setter of own returns nothing and stores through raw, so the prop holds 'x!'. If raw went
  // through the setter again, a second step would appear. The log also covers creation: a prop
  // with neither a default nor a caller's value has not had its setter run, where nil .. '!' would
  // have failed.
  EXPECT_EQ(state.eval("props.own .. ' ' .. seen()"), "x! own x") << "a raw set runs no setter";
  EXPECT_EQ(state.eval("tostring(props.absent)"), "nil");
  state.run("props.counted = 5");
  EXPECT_EQ(state.eval("calls[2]"), "0") << "the previous stored value";
  // Reading or writing a prop that define did not declare raises an error that names it. This
  // differs from absent above, which is declared and merely empty.
  for (const char* code : {"return props.nothing", "props.nothing = 1"}) {
    EXPECT_EQ(state.eval(std::string("select(2, pcall(function() ") + code + " end)):match('prop nothing') ~= nil"),
              "true")
        << code;
  }
}

// A bind on a component ties a prop to a key in the caller's store, so writing api.v runs the
// setter of value. A name that is not a prop, like other, reports no error and runs nothing,
// whereas an empty key is logged as an error and the creation goes on.
TEST(Components, CallerBindsWriteProps) {
  ComponentState state;
  state.run(R"(
    Bound = ui.component('bound')
    function Bound:define()
      self.props = {value = {setter = function(v) step('value ' .. tostring(v)) end}}
      self.template = ui.panel({})
    end
    root, api = ui.create(ui.panel({Bound({bind = {value = 'v', empty = '', other = 'o'}})}))
    seen()
    api.v = 3
    api.o = 4
  )");
  EXPECT_EQ(state.eval("seen()"), "value 3");
  EXPECT_EQ(state.lines(host::Level::error), std::vector<std::string>{"cui_bound的bind.empty为空"});
  // The caller's store outlives the component, so the tie has to be cut on removal; otherwise the
  // write would reach the setter of a removed instance.
  state.run("root.child[1]:remove() api.v = 5");
  EXPECT_EQ(state.eval("seen()"), "") << "no writes after removal";
}

// An on_remove that init has put on the root control is kept and called first, with no arguments.
// The component's own hook follows and already sees __is_removed as true. The handles come last,
// in reverse order of registration, and one without a remove function is passed over.
TEST(Components, RemovalRunsTheEarlierOnRemoveTheHookThenTheHandlesNewestFirst) {
  ComponentState state;
  state.run(R"(
    Kept = ui.component('kept')
    function Kept:define() self.template = ui.panel({}) end
    function Kept:init()
      instance = self
      self.ui.on_remove = function(...) step('earlier' .. select('#', ...)) end
      self:auto_remove(handle('first'))
      self:auto_remove({})
      self:auto_remove(handle('second'))
    end
    function Kept:on_remove() step('hook ' .. tostring(self.__is_removed)) end
    c = ui.create(Kept({}))
    c:remove()
  )");
  EXPECT_EQ(state.eval("seen()"), "earlier0 hook true remove second remove first");
  // The instance gives up its props, ui and bind once removed, so code that still holds it must
  // not use them. The hook and the handles run before this check and have been logged above.
  EXPECT_EQ(state.eval("tostring(instance.props) .. tostring(instance.ui) .. tostring(instance.bind)"), "nilnilnil");
}

// The lists keep one entry per type name, and a second instance takes it over. Code that needs the
// first instance's store must keep its own reference, as first does.
TEST(Components, TwoInstancesLeaveTheLatestUnderTheTypeName) {
  ComponentState state;
  state.run(R"(
    a = ui.create(Probe({}))
    first = ui.bind.cui_probe
    b = ui.create(Probe({}))
  )");
  EXPECT_EQ(state.eval("tostring(ui.bind.cui_probe ~= first) .. ' ' .. tostring(ui.list.cui_probe == b)"), "true true");
}

TEST(Components, CreationFailsWithTheErrorLogged) {
  ComponentState state;
  state.run(R"(
    NoDefine = ui.component('no_define')
    NoTemplate = ui.component('no_template')
    function NoTemplate:define() end
    function try(f) local ok, e = pcall(f) return tostring(ok) end
  )");
  // The logged texts are compared in full, so a change of wording fails here. An instance without
  // a name is reported with a fixed word in its place. The last case calls __create directly to
  // reach the check for missing props.
  const struct {
    const char* code;
    const char* logged;
  } cases[] = {
      {"ui.create(NoDefine({}))", "ui component[cui_no_define] have no define function."},
      {"ui.create(NoTemplate({}))", "ui component[cui_no_template] [name:unknow] have no tempalte."},
      {"ui.create(NoTemplate({name = 'n'}))", "ui component[cui_no_template] [name:n] have no tempalte."},
      {"NoTemplate.__component.new():__create(1, {})", "ui component[cui_no_template] have no props."},
  };
  for (const auto& c : cases) {
    // The log is emptied for each case, so the comparison also shows that a failure is logged once
    // and not again further up.
    state.logs.clear();
    EXPECT_EQ(state.eval(std::string("try(function() ") + c.code + " end)"), "false") << c.code;
    EXPECT_EQ(state.lines(host::Level::error), std::vector<std::string>{c.logged}) << c.code;
  }
}

// ui.create runs inside a coroutine, so co.sleep in init suspends the whole creation and 'made' is
// not logged until it resumes. The frame of 120 ms exceeds the sleep of 100 ms. The global co is
// set after init is defined but before it runs, which is enough in Lua.
TEST(Components, AHookMaySuspendTheCreation) {
  ComponentState state;
  state.run(R"(
    Slow = ui.component('slow')
    function Slow:define() self.template = ui.panel({}) end
    function Slow:init() step('init') co.sleep(100) step('woke') end
    co = require 'Res/script/common/base/co'
    co.async(function() made = ui.create(Slow({})) step('made') end)
  )");
  EXPECT_EQ(state.eval("seen()"), "init");
  state.driver->frame(120);
  EXPECT_EQ(state.eval("seen() .. ' ' .. made.type"), "woke made panel");
}

}  // namespace

#include "host/headless/input_injector.hpp"

namespace {

TEST(Components, AFocusComponentGainsAndLosesFocusOnTheFrameAfterARelease) {
  ComponentState state;
  // The injector is bound to parts of the state, so it is declared after it and destroyed before
  // it.
  host::InputInjector input{*state.state, state.controls, state.stand_ins.screen};
  state.run(R"(
    Focus = require('Res/script/common/base/ui/component/focus')
    Field = ui.component('field', Focus)
    function Field:define()
      self.template = ui.panel({layout = {width = 100, height = 100, position = {0, 0}}})
    end
    function Field:on_focus() step('focus') end
    function Field:on_focus_lose() step('lose') end
    field = ui.create(Field({}))
    tick()
  )");
  // Focus changes are handled on a frame after the release, so the frames have to be driven by
  // hand before the log is read.
  auto settle = [&state] {
    for (int i = 0; i < 2; ++i) state.driver->frame(16);
  };
  input.click(10, 10);
  EXPECT_EQ(state.eval("seen()"), "") << "not before the next frame";
  settle();
  EXPECT_EQ(state.eval("seen()"), "focus");
  input.click(10, 10);
  settle();
  EXPECT_EQ(state.eval("seen()"), "") << "already focused";
  // The field covers 0 to 100 on both axes, so a release at 500, 500 falls outside it and takes
  // the focus away.
  input.click(500, 500);
  settle();
  EXPECT_EQ(state.eval("seen()"), "lose");
  state.run("field:remove()");
  input.click(10, 10);
  settle();
  EXPECT_EQ(state.eval("seen()"), "") << "the release handler went with the component";
}

}  // namespace
