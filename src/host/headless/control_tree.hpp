// The headless control host: a retained tree of controls that records what
// the framework hands it (creation batches, property writes, removals,
// calls) and answers property reads and rectangles.
//
// Rectangles come from a small layout engine over each control's `layout`
// record, laid out inside the screen:
// - size: `width` / `height` in pixels, else `grow_width` / `grow_height`
//   as a share of the parent's inner box, else, for -1, the content's size
//   (other negative values count as absent), else the other side through
//   `ratio` {w, h}, else 0;
// - the content's size: the children's sizes with their margins (grow
//   shares aside), side by side along a flow, else the largest, plus the
//   padding; a label's text is half its font size (`font.size`, 14 when
//   unset) wide per character before U+1100 and the whole size per wider
//   one, and one font size high;
// - the inner box is the control's box less its `padding`; `margin` (a
//   number for every side, or a record of `top`, `bottom`, `left`, `right`)
//   surrounds the control's box;
// - without `direction` every child is placed on its own in the parent's
//   inner box by `row_self` (across) and `col_self` (down): "start",
//   "center" (the default) or "end";
// - with `direction` "row" (or "col") the children follow each other across
//   (or down), grouped by `row_content` (or `col_content`): "start" (the
//   default), "center", "end", "space_between", "space_around"; on the other
//   axis each child is placed by its own `col_self` (or `row_self`);
// - then `position` {x, y} puts the control at that offset in the parent's
//   inner box, `relative` {x, y} moves it by pixels and `translate` {x, y}
//   by shares of the parent's inner box.
//
// The tree counts the callbacks it keeps (in properties and running
// animations) and releases each through its listener once nothing keeps it:
// when its control is removed, its animation has taken its last step, the
// property holding it is replaced, or it came with a call or a write the
// tree does not keep.
#pragma once

#include <list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/controls.hpp"
#include "host/pump.hpp"

namespace host {

class HeadlessControls final : public ControlHost {
 public:
  // A label's font size when its `font` gives none.
  static constexpr double kFontSize = 14;
  struct Node {
    std::string type;
    std::string parent;
    std::list<std::string> children;
    ControlFields properties;
    std::vector<std::string> events;  // registered control events, in order
    // A canvas's drawing list since its last "clear": each operation as its
    // name and its arguments in JSON, "draw_line [0,0,1,1]".
    std::vector<std::string> drawing;
    Rect rect;
    double dx = 0, dy = 0;  // where a drag moved it
    double played_ms = 0;   // a sprites control: how long it has played
    double fit_w = 0, fit_h = 0;  // the content's size, for a side of -1
    std::list<std::string>::iterator place;  // this control's entry among its siblings
  };

  struct Write {
    std::string id;
    std::string property;
    ControlValue value;
  };

  struct Call {
    std::string name;
    std::string id;
    std::vector<ControlValue> args;
  };

  // With a pump, the running animations step on its runs.
  explicit HeadlessControls(Pump* pump = nullptr);
  HeadlessControls(const HeadlessControls&) = delete;
  HeadlessControls& operator=(const HeadlessControls&) = delete;

  using ControlHost::create;
  void create(std::span<ControlRecord> batch) override;
  void set(std::string_view id, std::string_view property, ControlValue value) override;
  void show(std::string_view id, bool visible) override;
  void remove(std::string_view id) override;
  std::optional<Rect> rect(std::string_view id) override;
  std::vector<ControlValue> call(std::string_view name, std::string_view id,
                                 std::vector<ControlValue> args) override;
  void listen(ControlEvents* events) override { events_ = events; }

  // Native objects: the base library reads and writes a few common
  // properties, "panel" adds its layout; other types have only the base's.
  struct NativeObject {
    std::string id;
    std::string name;
    std::string type;
    std::string parent;
    ControlFields properties;
  };
  std::vector<std::string> native_properties(std::string_view type) override;
  std::int64_t native_new(std::string_view id, std::string_view name, std::string_view type,
                          std::string_view parent) override;
  std::optional<ControlValue> native_get(std::int64_t object, std::string_view property) override;
  bool native_set(std::int64_t object, std::string_view property, ControlValue value) override;
  const std::map<std::int64_t, NativeObject>& natives() const { return natives_; }
  // The template compiler stand-in: it records each compiled type, in
  // order, and answers with the position of its record (from 1).
  struct CompiledType {
    std::string type;
    bool builtin = false;
  };
  std::int64_t compile_template(std::string_view type, bool builtin) override {
    compiled_.push_back({std::string(type), builtin});
    return static_cast<std::int64_t>(compiled_.size());
  }
  const std::vector<CompiledType>& compiled() const { return compiled_; }

  // Steps the running value animations, and the sprites controls that are
  // playing, by the frame's milliseconds.
  void advance(double ms);
  // The frame a sprites control shows (from `start_frame`, 1 when unset,
  // to `end_frame`, `frame_count` when unset, one each `interval` ms of
  // play, round again when `loop`, else staying on the last); nothing for
  // a control that is no sprites control.
  std::optional<int> sprite_frame(std::string_view id) const;
  // How many callbacks the tree keeps now.
  size_t callbacks_kept() const { return held_.size(); }

  // Input: the topmost shown control at a point that is not `static` (the
  // empty text for none; `except` and its subtree aside; siblings stack by
  // `z_index`, then by order), whether a control
  // has registered an event, and moving a control by a drag.
  std::string control_at(double x, double y, std::string_view except = {});
  bool reports(std::string_view id, std::string_view event) const;
  // Whether the control keeps a pointer event from its enclosing controls:
  // a name in its `swallow_events` keeps that event ("on_click", "click"
  // or the host's "mouse_click"), the name after "!" lets it through and
  // keeps every event the list does not name, and otherwise its
  // `swallow_event` decides.
  bool swallows(std::string_view id, std::string_view event) const;
  void drag_by(std::string_view id, double dx, double dy);

  // The user interface's global scale, as last set.
  double global_scale() const { return global_scale_; }

  // Every report of the input injector, whether a control registered it or
  // not, for the host services that live over the tree (the immediate-mode
  // UI): "pointer" (x, y) on each move, "on_mouse_down", "on_click" and
  // "on_double_click" (id, button), "on_drag" (id, button), "on_drop" (id,
  // target), "on_focus" and "on_focus_lose" (id), "on_input" (id, text),
  // "release" (button).
  struct InputReport {
    std::string_view event;
    std::string_view id;
    int button = 0;
    std::string_view text;
    std::string_view target;
    double x = 0, y = 0;
  };
  class InputObserver {
   public:
    virtual ~InputObserver() = default;
    virtual void input(const InputReport& report) = 0;
  };
  // One observer at a time; null for none.
  void observe_input(InputObserver* observer) { input_observer_ = observer; }
  void notify_input(const InputReport& report) {
    if (input_observer_) input_observer_->input(report);
  }

  void set_screen(double width, double height);
  void set_image_size(std::string image, double width, double height);

  // What the framework handed over, in order.
  const std::vector<std::vector<std::string>>& batches() const { return batches_; }
  const std::vector<Write>& writes() const { return writes_; }
  const std::vector<std::string>& removals() const { return removals_; }
  const std::vector<Call>& calls() const { return calls_; }
  // Forgets what was handed over so far (the tree stays).
  void clear_record();

  const Node* find(std::string_view id) const;
  const ControlValue* property(std::string_view id, std::string_view name) const;
  // The id of the first control, in tree order (top-level controls in
  // creation order, each before its children), whose `name` property is
  // `name`; the empty text for none.
  std::string named(std::string_view name) const;
  // The top-level controls, in creation order.
  const std::list<std::string>& top() const { return top_; }

  // The tree as JSON: every top-level control with its subtree, each as
  // {id, type, parent, children, properties, rect}.
  std::string dump_json();

 private:
  // A control's `z_index` as a number (0 when unset or not a finite number).
  double z_index(std::string_view id) const;
  struct Animation {
    std::string id;
    std::string name;
    Callback callback;
    double from = 0, to = 0, duration = 0, elapsed = 0;
    std::string easing;
  };

  std::vector<ControlValue> call_kept(std::string_view name, std::string_view id,
                                      std::vector<ControlValue>& args);
  void hold(const ControlValue& value);
  void play_custom_transition(std::string_view id, const ControlValue& value);
  void hold(std::int64_t handle);
  void drop(std::int64_t handle);
  // Releases the callbacks in `value` that the tree does not keep.
  void release_unkept(const ControlValue& value);

  void detach(const std::string& id);
  void erase_subtree(const std::string& id);
  // Whether the control `id` is `ancestor` or lies below it.
  bool within(const std::string& id, const std::string& ancestor) const;
  std::list<std::string>& siblings_of(const std::string& parent);
  void attach(const std::string& id, Node& node, const std::string& parent);
  void layout();
  // Works out every control's content size, children first.
  void fit_contents();
  // Lays out `children` in `box` by the layout record in `properties`;
  // adds each of them to `placed`, whose own children come next.
  void layout_children(const Rect& box, const ControlFields& properties,
                       const std::list<std::string>& children, std::vector<const Node*>& placed);

  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
  };
  std::unordered_map<std::string, Node, Hash, std::equal_to<>> nodes_;
  std::list<std::string> top_;
  std::vector<std::vector<std::string>> batches_;
  std::vector<Write> writes_;
  std::vector<std::string> removals_;
  std::vector<Call> calls_;
  std::vector<Animation> animations_;
  std::set<std::string, std::less<>> sprites_;
  std::map<std::string, std::pair<double, double>, std::less<>> image_sizes_;
  double screen_width_ = 1280, screen_height_ = 720;
  double global_scale_ = 1;
  bool dirty_ = true;
  ControlEvents* events_ = nullptr;
  InputObserver* input_observer_ = nullptr;
  std::unordered_map<std::int64_t, int> held_;  // callback handle -> keepers
  std::map<std::int64_t, NativeObject> natives_;
  std::vector<CompiledType> compiled_;
  std::int64_t next_native_ = 0;
  Pump::Registration steps_;
};

// A control value as a number (an integer or a double); nothing for others.
std::optional<double> number_of(const ControlValue* value);

// Writes a control value as JSON text (records with list entries only as
// arrays, otherwise as objects; callbacks as their handle).
void append_json(std::string& out, const ControlValue& value);

}  // namespace host
