// Retained templates hosted in immediate-mode wrappers, frame by frame.
#include "imgui_test_state.hpp"

namespace {

using testing_support::ImguiState;

// `make` builds a panel with two bound labels and a slot; `draw` hosts it
// in the wrapper "w" unless `skip`, giving `title` and `sub` through
// template_props and drawing a label in the slot view.
constexpr const char* kHosting = R"(
  calls, title, sub, fresh = 0, 'a', 's', false
  function make()
    calls = calls + 1
    return ui.panel({layout = {width = 80, height = 80},
                     ui.label({name = 't', text = 'x', bind = {text = 'title'}}),
                     ui.label({name = 'u', text = 'y', bind = {text = 'sub'}}),
                     ui.panel({name = 'slot', imgui_slot = true})})
  end
  function draw()
    if skip then return end
    imgui.begin_view('main')
    local f = fresh and function() return make() end or make
    began = imgui.begin_template('w', f)
    if began then
      imgui.template_props(title, sub, function(a, b) return {title = a, sub = b} end)
      slot_drawn = imgui.begin_template_slot()
      if slot_drawn then
        imgui.simple_label('inside', function() return {text = 'in'} end)
      end
      imgui.end_template_slot()
      imgui.end_template('w')
    end
    imgui.end_view()
  end
  function record() return imgui.RMGUI[1] end
  function wrapper() return imgui.RMGUI[1].ui.parent.id end
)";

struct Hosting : ImguiState {
  // The script must be loaded before the first frame, which calls its `draw`.
  Hosting() { run(kHosting); }

  std::string id(const char* name) { return eval("tostring(" + std::string(name) + ")"); }
  // The host's writes of `text` to the control of the record's label `name`.
  int text_writes(const std::string& label) {
    // `label` is the label's index in the panel as Lua source: "1" is the one bound to `title`,
    // "2" the one bound to `sub`.
    const std::string control = eval("tostring(record().ui.child[" + label + "].id)");
    int n = 0;
    // Each match adds 1. The count runs from the start of the test, so callers compare two counts
    // instead of expecting a fixed number.
    for (const auto& w : controls.writes()) n += w.id == control && w.property == "text";
    return n;
  }
};

TEST(RetainedTemplates, AWrapperBegunEveryFrameKeepsOneTreeInsideIt) {
  Hosting t;
  t.frame();
  // The template function has run and its record is in place within the first frame, although the
  // controls follow later.
  EXPECT_EQ(t.eval("calls .. ' ' .. #imgui.RMGUI .. ' ' .. tostring(record().wait)"), "1 1 false");
  const std::string wrapper = t.eval("wrapper()");
  const std::string root = t.eval("record().id");
  // The root's id is known from the record before its control exists. That is why the wrapper
  // cannot hold it yet and the slot cannot be drawn.
  EXPECT_EQ(t.service().held_by(wrapper), "") << "the tree's controls do not exist yet";
  EXPECT_EQ(t.eval("slot_drawn"), "false");
  t.frame();
  ASSERT_NE(t.controls.find(root), nullptr) << "made at the UI tick";
  EXPECT_EQ(t.controls.find(root)->parent, wrapper);
  EXPECT_EQ(t.service().held_by(wrapper), root) << "from the next frame on, with the root's id";
  // The slot is the third child, after the two labels.
  EXPECT_EQ(t.eval("record().slot_id == record().ui.child[3].id"), "true");
  t.frames(3);
  EXPECT_EQ(t.eval("calls .. ' ' .. #imgui.RMGUI .. ' ' .. tostring(began)"), "1 1 true");
  EXPECT_EQ(t.eval("slot_drawn"), "true");
  const std::string slot = t.eval("record().slot_id");
  // The slot may hold other controls as well, so one label among its children is enough.
  bool inside = false;
  for (const auto& child : t.controls.find(slot)->children) inside = inside || t.controls.find(child)->type == "label";
  EXPECT_TRUE(inside) << "the slot view draws inside the retained slot control";
  for (const auto& top : t.controls.find("main")->children) EXPECT_NE(top, root) << "not under the root";
  EXPECT_EQ(t.eval("rawequal(record().ui.parent.child[1], record().ui)"), "true");
}

TEST(RetainedTemplates, TemplatePropsWritesOnlyChangedKeys) {
  Hosting t;
  t.frames(3);
  EXPECT_EQ(t.eval("record().bind.title .. record().bind.sub"), "as");
  // Creating the labels writes their texts too, so the counts are taken once the tree stands and
  // only later writes matter.
  const int title = t.text_writes("1"), sub = t.text_writes("2");
  t.frames(2);
  EXPECT_EQ(t.text_writes("1"), title) << "unchanged values write nothing";
  EXPECT_EQ(t.text_writes("2"), sub);
  // `title` goes to 'b' while `sub` stays 's', so one more write is due for the first label and
  // none for the second.
  t.run("title = 'b'");
  t.frame();
  EXPECT_EQ(t.text_writes("1"), title + 1);
  EXPECT_EQ(t.text_writes("2"), sub) << "only the changed key is written";
  EXPECT_EQ(std::get<std::string>(*t.controls.property(t.eval("record().ui.child[1].id"), "text")), "b");
}

TEST(RetainedTemplates, ASkippedFrameLosesTheTreeAndTheNextBeginBuildsAFreshOne) {
  Hosting t;
  t.frames(2);
  // The old objects are kept in Lua globals, to be compared once the record has been replaced.
  t.run("old_bind, old_root = record().bind, record().ui");
  const std::string root = t.eval("record().id");
  t.run("skip = true");
  // Losing the tree takes two passes. The pass of this frame still finds the wrapper begun in the
  // frame before and clears that mark; the pass of the next frame finds it unmarked and removes
  // the tree. The record therefore outlives the skipped frame itself.
  t.frame();
  EXPECT_EQ(t.eval("#imgui.RMGUI"), "1") << "the pass after a begun frame only marks";
  t.run("skip = false");
  t.frame();  // its frame update removes the tree; then the wrapper is begun again
  EXPECT_EQ(t.controls.find(root), nullptr);
  EXPECT_EQ(t.eval("old_root.removed"), "true");
  // The second call comes from the begin in that same frame, after the removal.
  EXPECT_EQ(t.eval("calls"), "2");
  EXPECT_EQ(t.eval("rawequal(old_bind, record().bind)"), "false") << "a fresh bind interface";
  EXPECT_EQ(t.eval("#imgui.RMGUI"), "1");
  t.frames(2);
  EXPECT_EQ(t.eval("calls"), "2");
}

TEST(RetainedTemplates, ANewFunctionEveryFrameRebuildsEveryFrame) {
  Hosting t;
  // `draw` now passes a new closure each frame. It does the same work as the last one but is
  // another function value, and that alone causes a rebuild: four frames, four calls.
  t.run("fresh = true");
  t.frames(4);
  EXPECT_EQ(t.eval("calls .. ' ' .. #imgui.RMGUI"), "4 1") << "a rebuild keeps the record's place";
  // Each tree is replaced before its controls have been made, so the wrapper never gets a root to
  // hold.
  EXPECT_EQ(t.service().held_by(t.eval("wrapper()")), "") << "each frame closes the wrapper without the root's id";
}

TEST(RetainedTemplates, AFailingTemplateIsReportedOnceAndTheWrapperStaysDrawn) {
  ImguiState t;
  // The errors below are raised on purpose, and this tells the state to expect them.
  t.expect_errors = true;
  t.run(R"(
    calls = 0
    function broken() calls = calls + 1 error('no template here') end
    function draw()
      imgui.begin_view('main')
      began = imgui.begin_template(7, broken)
      if began then
        id = imgui.state().id
        imgui.template_props(1, function() error('no props either') end)
        imgui.end_template(7)
      end
      imgui.end_view()
    end
  )");
  auto count = [&](const char* text) {
    int n = 0;
    for (const auto& line : t.lines(host::Level::error)) n += line.find(text) != std::string::npos;
    return n;
  };
  t.frame();
  // The number of lines one failure writes is left open; what counts is that later frames add
  // none.
  const int reports = count("no template here");
  EXPECT_GE(reports, 1);
  t.frames(2);
  // Reads as one call, `began` true and no record. Since `begin_template` still returns true, the
  // script goes on to `end_template` and the wrapper is closed properly.
  EXPECT_EQ(t.eval("calls .. tostring(began) .. #imgui.RMGUI"), "1true0");
  EXPECT_EQ(count("no template here"), reports) << "not called again";
  // Three frames have been drawn by now, and the props function ran and failed in each.
  EXPECT_GE(count("no props either"), 3) << "a failing props function is reported every frame, drawing goes on";
  const std::string wrapper = t.eval("id");
  ASSERT_NE(t.controls.find(wrapper), nullptr);
  EXPECT_TRUE(t.controls.find(wrapper)->children.empty()) << "drawn, and empty";
}

}  // namespace
