// The headless immediate-mode UI over a state's headless control tree:
// every described element is a control of the tree (a wrapper is a
// "panel"), made under its parent element's control or the view's root, so
// rectangles, layout and hit tests are the tree's own. Views are no
// controls: their elements sit directly under the root.
//
// Frames: the pump's run starts a frame. Then what was not described in
// the frame before goes (its controls removed, its keys handed back), and
// the input the tree reported since becomes this frame's state:
// - hover: the pointer is over the element's control or a control below it
//   (enter and leave against the frame before);
// - press, mouse down, click, double click: the element of the control the
//   report names, or of its nearest ancestor that is an element (a control
//   of a hosted retained tree counts for its wrapper), and every element
//   above it, as for hover;
// - focus: the focused input, else the panel element last pressed (the
//   nearest at or above the pressed control; a press on no element takes
//   it away); the element holding it and every element above it have the
//   focus; typed text on the focused input is its `on_input`, and its
//   `input_text` is the text last typed, else its `text` prop;
// - drag: a drag begins on the element pressed, is reported each frame
//   while it lasts, hovers the topmost other element with `enable_drop`
//   under the pointer; its drop reaches the target this frame and its end
//   reaches the dragged element the frame after;
// - scroll: a panel with `enable_scroll` sees the range from its
//   `scroll_pos` (held within its laid-out content) to that plus its
//   height; `on_scroll` when that range differs from the last one read.
// An element's props are written to its control only where they differ
// from what it was given before.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/headless/control_tree.hpp"
#include "host/immediate_ui.hpp"
#include "host/pump.hpp"

namespace host {

class HeadlessImmediateUi final : public ImmediateUi, HeadlessControls::InputObserver {
 public:
  // Without a pump, frames start only through `next_frame`.
  explicit HeadlessImmediateUi(HeadlessControls& controls, Pump* pump = nullptr);
  ~HeadlessImmediateUi() override;
  HeadlessImmediateUi(const HeadlessImmediateUi&) = delete;
  HeadlessImmediateUi& operator=(const HeadlessImmediateUi&) = delete;

  bool begin_view(std::string_view root, const ImmediateName& name) override;
  void end_view() override;
  Opened begin_element(std::string_view type, const ImmediateName& name) override;
  void end_element() override;
  Opened begin_wrapper(const ImmediateName& name) override;
  void end_wrapper(std::string_view held) override;
  void props(const ControlFields& props) override;
  ImmediateKey current_element() const override;
  ImmediateKey current_view() const override;
  ElementState state() override;
  ViewState view_state() override;
  std::optional<Rect> rect(std::string_view id) override { return controls_.rect(id); }
  std::vector<ImmediateKey> take_removed() override;

  void input(const HeadlessControls::InputReport& report) override;

  // Starts the next frame.
  void next_frame();

  // How many elements and views are alive; the retained control a wrapper
  // (by its control id) was last closed with.
  size_t elements() const;
  size_t views() const;
  std::string held_by(std::string_view wrapper) const;

 private:
  struct Item {
    bool view = false;
    bool wrapper = false;
    std::string type;
    std::string control;  // an element's control; a view's root
    ImmediateKey parent = 0;
    ImmediateKey view_key = 0;  // the view the element is in
    std::string identity;
    std::uint64_t seen = 0;
    std::map<std::string, int> counts;  // children described this frame, by type and name
    std::uint64_t counts_frame = 0;
    ControlFields written;
    ElementState now, next;
    std::optional<int> end_due;  // a drag end, reported the frame after the drop
    bool hovered = false;
    ViewState view_now;
    std::optional<std::string> typed;
    std::optional<ElementState::Range> range;  // the scroll range last read
    std::uint64_t range_frame = 0;
    std::string held;
  };

  Opened open(std::string_view type, const ImmediateName& name, bool wrapper);
  Item* top();
  // The element whose control is `id` or the nearest one above it; 0 for none.
  ImmediateKey element_of(std::string_view id) const;
  // The element and every element above it (across a view to the element
  // holding the view's root, if any).
  std::vector<ImmediateKey> chain(ImmediateKey from);
  void remove_undescribed();
  void latch_input();
  void fold_views();
  void read_scroll(Item& item);

  HeadlessControls& controls_;
  std::unordered_map<ImmediateKey, Item> items_;
  std::unordered_map<std::string, ImmediateKey> by_identity_;
  std::unordered_map<std::string, ImmediateKey> by_control_;
  std::map<std::string, int> root_counts_;  // views opened this frame, by root and name
  std::vector<ImmediateKey> open_;
  std::vector<ImmediateKey> removed_;
  std::uint64_t frame_ = 1;
  ImmediateKey next_key_ = 0;

  double mouse_x_ = -1, mouse_y_ = -1;
  std::string focused_;
  std::string pressed_;
  int pressed_button_ = 0;
  ImmediateKey pressed_panel_ = 0;  // holds the focus while no input does
  ImmediateKey dragging_ = 0;
  int drag_button_ = 0;

  Pump::Registration frames_;
};

}  // namespace host
