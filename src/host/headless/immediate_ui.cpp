/*
 * Gives described views and elements keys that last from frame to frame, and turns tree input into
 * per-frame state. Describing code opens and closes items on a stack, and an item is recognised by
 * its place, name and repeat count, so the same description finds the same key again. Input
 * reports gather in each element's `next` and move to `now` when a frame starts, so what callers
 * read does not change with reports that arrive during the frame. An item not opened again before
 * the next frame starts loses its key.
 */
#include "host/headless/immediate_ui.hpp"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// The name as a part of an identity: its kind, then its text.
std::string name_part(const ImmediateName& name) {
  // The leading letter keeps kinds apart: the text "5" gives "s5" and the number 5 gives "i5".
  if (const auto* text = std::get_if<std::string>(&name)) return "s" + *text;
  if (const auto* number = std::get_if<std::int64_t>(&name)) return "i" + std::to_string(*number);
  return "-";
}

bool same_value(const ControlValue& a, const ControlValue& b);

// Both sizes are compared first because the loops test only the end of `a`; with unequal sizes
// they could run past the end of `b`.
bool same_table(const ControlTable& a, const ControlTable& b) {
  if (a.list.size() != b.list.size() || a.fields.size() != b.fields.size()) return false;
  for (size_t i = 0; i < a.list.size(); ++i) {
    if (!same_value(a.list[i], b.list[i])) return false;
  }
  for (auto ia = a.fields.begin(), ib = b.fields.begin(); ia != a.fields.end(); ++ia, ++ib) {
    if (ia->first != ib->first || !same_value(ia->second, ib->second)) return false;
  }
  return true;
}

// Records compare by content (their nesting is bounded where they are made
// from script values).
bool same_value(const ControlValue& a, const ControlValue& b) {
  const auto* ta = std::get_if<std::shared_ptr<ControlTable>>(&a);
  const auto* tb = std::get_if<std::shared_ptr<ControlTable>>(&b);
  // Comparing the pointers alone would call two records with equal content different, and `props`
  // would write them again. When either pointer is null, they are equal only if both are.
  if (ta && tb) return *ta && *tb ? same_table(**ta, **tb) : *ta == *tb;
  return a == b;
}

// A missing field or one that is not a bool counts as off.
bool flag(const ControlFields& fields, const char* name) {
  auto it = fields.find(name);
  const bool* on = it == fields.end() ? nullptr : std::get_if<bool>(&it->second);
  return on && *on;
}

}  // namespace

// The tree reports to this object from here until the destructor takes the observer away, so the
// tree must outlive it.
HeadlessImmediateUi::HeadlessImmediateUi(HeadlessControls& controls, Pump* pump) : controls_(controls) {
  controls_.observe_input(this);
  if (pump) frames_ = pump->add([this](double) { next_frame(); });
}

HeadlessImmediateUi::~HeadlessImmediateUi() { controls_.observe_input(nullptr); }

// The innermost open item, or null when nothing is open.
HeadlessImmediateUi::Item* HeadlessImmediateUi::top() {
  if (open_.empty()) return nullptr;
  auto it = items_.find(open_.back());
  return it == items_.end() ? nullptr : &it->second;
}

// Returns false and opens nothing when the root is empty or not in the tree. A caller must then
// skip `end_view`, which could close an enclosing view instead.
bool HeadlessImmediateUi::begin_view(std::string_view root, const ImmediateName& name) {
  if (root.empty() || !controls_.find(root)) return false;
  std::string place = std::string(root) + '\x1f' + name_part(name);
  // A second view with the same root and name in one frame gets count 2 and so its own key. The
  // counts start again each frame.
  const int count = ++root_counts_[place];
  // The "v" keeps view identities apart from element identities, which begin with the digits of
  // the parent's key.
  std::string identity = "v\x1f" + place + '\x1f' + std::to_string(count);
  ImmediateKey key;
  if (auto found = by_identity_.find(identity); found != by_identity_.end()) {
    key = found->second;
  } else {
    key = ++next_key_;
    Item& item = items_[key];
    item.view = true;
    item.control = std::string(root);
    item.view_key = key;
    item.identity = identity;
    by_identity_.emplace(std::move(identity), key);
  }
  items_[key].seen = frame_;
  open_.push_back(key);
  return true;
}

// Does nothing while an element is still open on top, so elements must be closed before their
// view.
void HeadlessImmediateUi::end_view() {
  if (const Item* item = top(); item && item->view) open_.pop_back();
}

// Finds or makes the item for a child of the innermost open one. Two children of type "label"
// named "a" under the same parent differ only in their count, 1 and 2. If the first is no longer
// described, the other gets count 1 and takes over the first one's key and state.
Opened HeadlessImmediateUi::open(std::string_view type, const ImmediateName& name, bool wrapper) {
  Item* parent = top();
  if (!parent) return {};
  // Child counts are cleared at the first child of a frame, so next frame's children count from 1
  // again and match their old identities.
  if (parent->counts_frame != frame_) {
    parent->counts.clear();
    parent->counts_frame = frame_;
  }
  const ImmediateKey parent_key = open_.back();
  // The marker keeps a wrapper apart from a plain element of type "panel" with the same name,
  // though both become panels in the tree.
  std::string place = std::string(wrapper ? "\x1fwrapper" : type) + '\x1f' + name_part(name);
  const int count = ++parent->counts[place];
  std::string identity = std::to_string(parent_key) + '\x1f' + place + '\x1f' + std::to_string(count);
  const std::string parent_control = parent->control;
  const ImmediateKey view = parent->view_key;

  Opened opened{.drawn = true};
  ImmediateKey key;
  if (auto found = by_identity_.find(identity); found != by_identity_.end()) {
    key = found->second;
  } else {
    key = ++next_key_;
    Item& item = items_[key];
    item.wrapper = wrapper;
    item.type = wrapper ? "panel" : std::string(type);
    item.control = "imgui#" + std::to_string(key);
    item.parent = parent_key;
    item.view_key = view;
    item.identity = identity;
    by_identity_.emplace(std::move(identity), key);
    by_control_.emplace(item.control, key);
  }
  Item& item = items_[key];
  // Made now, or made again when its control went with a retained tree.
  if (!controls_.find(item.control)) {
    controls_.create({ControlRecord{item.type, item.control, parent_control, {}}});
    // A new control has none of the old props. Were `written` kept, `props` would take equal
    // values as already set and skip them.
    item.written.clear();
    opened.made = true;
  }
  // Marks the item as described, which keeps it through the next `remove_undescribed`.
  item.seen = frame_;
  open_.push_back(key);
  return opened;
}

Opened HeadlessImmediateUi::begin_element(std::string_view type, const ImmediateName& name) {
  return open(type, name, false);
}

void HeadlessImmediateUi::end_element() {
  if (const Item* item = top(); item && !item->view) open_.pop_back();
}

Opened HeadlessImmediateUi::begin_wrapper(const ImmediateName& name) { return open({}, name, true); }

// A view on top is left open. `end_element` would close a wrapper too, but without updating
// `held`.
void HeadlessImmediateUi::end_wrapper(std::string_view held) {
  Item* item = top();
  if (!item || item->view) return;
  item->held = std::string(held);
  open_.pop_back();
}

// Writes the changed props of the innermost open element. A prop left out of a later call keeps
// its last value, since only the given fields are visited.
void HeadlessImmediateUi::props(const ControlFields& props) {
  Item* item = top();
  if (!item || item->view) return;
  for (const auto& [key, value] : props) {
    auto it = item->written.find(key);
    // The comparison is with what was last written here, not with the control, so a change made to
    // the control elsewhere is not undone by an equal value.
    if (it != item->written.end() && same_value(it->second, value)) continue;
    controls_.set(item->control, key, value);
    item->written.insert_or_assign(key, value);
    // New text replaces what was typed. With "a" written and "ab" typed, writing "a" again is
    // skipped above and "ab" stays; writing "c" drops it.
    if (key == "text") item->typed.reset();
  }
}

// Keys start at 1, so 0 can stand for none. Directly inside a view there is no current element.
ImmediateKey HeadlessImmediateUi::current_element() const {
  if (open_.empty()) return 0;
  auto it = items_.find(open_.back());
  return it == items_.end() || it->second.view ? 0 : open_.back();
}

ImmediateKey HeadlessImmediateUi::current_view() const {
  for (auto at = open_.rbegin(); at != open_.rend(); ++at) {
    auto it = items_.find(*at);
    if (it != items_.end() && it->second.view) return *at;
  }
  return 0;
}

// Works out the visible range at most once a frame, so repeated `state` calls agree. With a height
// of 100, content down to 250 and a `scroll_pos` of 200, the position is held at 150 and the range
// is 150 to 250.
void HeadlessImmediateUi::read_scroll(Item& item) {
  if (item.range_frame == frame_) return;
  item.range_frame = frame_;
  const auto box = controls_.rect(item.control);
  const auto* node = controls_.find(item.control);
  if (!box || !node) return;
  double extent = 0;
  for (const std::string& child : node->children) {
    if (auto r = controls_.rect(child)) extent = std::max(extent, r->y + r->height - box->y);
  }
  double pos = 0;
  if (auto it = item.written.find("scroll_pos"); it != item.written.end()) {
    if (auto n = number_of(&it->second); n && std::isfinite(*n)) pos = *n;
  }
  // The inner maximum keeps the upper bound from going below 0 when the content is shorter than
  // the panel; `clamp` needs ordered bounds.
  pos = std::clamp(pos, 0.0, std::max(0.0, extent - box->height));
  const ElementState::Range range{pos, pos + box->height};
  // The first reading has nothing to differ from, so it reports no scroll.
  if (item.range && *item.range != range) item.now.on_scroll = range;
  item.range = range;
  item.now.scroll_range = range;
}

// Scroll ranges are read only for elements whose state is asked for, and after their props: a
// `scroll_pos` written after the first read of a frame shows in the next frame.
ElementState HeadlessImmediateUi::state() {
  const ImmediateKey key = current_element();
  if (key == 0) return {};
  Item& item = items_[key];
  if (flag(item.written, "enable_scroll")) read_scroll(item);
  ElementState state = item.now;
  state.id = item.control;
  if (item.type == "input") {
    if (item.typed) {
      state.input_text = item.typed;
    } else if (auto it = item.written.find("text"); it != item.written.end()) {
      if (const auto* text = std::get_if<std::string>(&it->second)) state.input_text = *text;
    }
  }
  return state;
}

ViewState HeadlessImmediateUi::view_state() {
  const ImmediateKey key = current_view();
  return key == 0 ? ViewState{} : items_[key].view_now;
}

// Hands each removed key out once; the swap leaves the list empty for later removals.
std::vector<ImmediateKey> HeadlessImmediateUi::take_removed() {
  std::vector<ImmediateKey> removed;
  removed.swap(removed_);
  return removed;
}

// Lists keys from the inside out. At a view it goes on from the element whose control holds the
// view's root, so input in a nested view also reaches the elements around it.
std::vector<ImmediateKey> HeadlessImmediateUi::chain(ImmediateKey from) {
  std::vector<ImmediateKey> keys;
  // Parent links have no cycles: each element's parent was made before it.
  for (ImmediateKey at = from; at != 0;) {
    auto it = items_.find(at);
    if (it == items_.end() || it->second.view) break;
    keys.push_back(at);
    auto parent = items_.find(it->second.parent);
    if (parent == items_.end()) break;
    at = parent->second.view ? element_of(parent->second.control) : parent->first;
  }
  return keys;
}

// Climbs from any control, also one not made here, to the nearest one that belongs to an element.
ImmediateKey HeadlessImmediateUi::element_of(std::string_view id) const {
  std::string at(id);
  // The walk follows the tree's parent links, which have no cycles.
  while (!at.empty()) {
    if (auto it = by_control_.find(at); it != by_control_.end()) return it->second;
    const auto* node = controls_.find(at);
    if (!node) return 0;
    at = node->parent;
  }
  return 0;
}

// Events go into `next` and show after the next `latch_input`. Pointer, press, focus and drag are
// kept as members instead, because they last beyond one frame.
void HeadlessImmediateUi::input(const HeadlessControls::InputReport& report) {
  const std::string_view event = report.event;
  if (event == "pointer") {
    mouse_x_ = report.x;
    mouse_y_ = report.y;
    return;
  }
  if (event == "release") {
    // The pressed panel is left as it is, so it holds the focus after the button is up.
    pressed_.clear();
    return;
  }
  const ImmediateKey key = element_of(report.id);
  Item* item = key ? &items_[key] : nullptr;
  if (event == "on_focus") {
    focused_ = std::string(report.id);
    if (item) item->next.on_focus = true;
  } else if (event == "on_focus_lose") {
    // Only the control that still holds the focus clears it, so a late report cannot take it from
    // a newer one.
    if (focused_ == report.id) focused_.clear();
    if (item) item->next.on_focus_lose = true;
  } else if (event == "on_mouse_down") {
    pressed_ = std::string(report.id);
    pressed_button_ = report.button;
    pressed_panel_ = 0;
    for (const ImmediateKey at : chain(key)) {
      Item& above = items_[at];
      above.next.on_mouse_down = report.button;
      // The chain runs outwards, so the first panel met is the nearest.
      if (pressed_panel_ == 0 && above.type == "panel") pressed_panel_ = at;
    }
  } else if (event == "on_click") {
    for (const ImmediateKey at : chain(key)) items_[at].next.on_click = report.button;
  } else if (event == "on_double_click") {
    for (const ImmediateKey at : chain(key)) items_[at].next.on_double_click = report.button;
  } else if (event == "on_input") {
    if (item) {
      // Several inputs within one frame leave just the last text.
      item->next.on_input = std::string(report.text);
      item->typed = std::string(report.text);
    }
  } else if (event == "on_drag") {
    if (item) {
      item->next.on_drag_begin = report.button;
      dragging_ = key;
      drag_button_ = report.button;
    }
  } else if (event == "on_drop") {
    if (const ImmediateKey target = report.target.empty() ? 0 : element_of(report.target)) {
      items_[target].next.on_drop = dragging_ ? dragging_ : key;
    }
    // The end takes one latch more than the drop: for a drop reported during frame 5, the target
    // sees `on_drop` in frame 6 and the source sees `on_drag_end` in frame 7.
    if (item) item->end_due = drag_button_;
    dragging_ = 0;
  }
}

// Must run before `frame_` is raised, since an item counts as described when its `seen` equals the
// frame now ending.
void HeadlessImmediateUi::remove_undescribed() {
  std::vector<ImmediateKey> gone;
  for (const auto& [key, item] : items_) {
    if (item.seen != frame_) gone.push_back(key);
  }
  std::sort(gone.begin(), gone.end());  // parents before their children
  for (const ImmediateKey key : gone) {
    const Item& item = items_[key];
    if (!item.view) {
      // A child goes with its parent's control.
      auto parent = items_.find(item.parent);
      // When the parent goes as well, removing its control takes this one along. The check looks
      // the parent up, so items are erased only in the second loop, after all of them are handled.
      const bool parent_stays = parent != items_.end() && (parent->second.view || parent->second.seen == frame_);
      if (parent_stays && controls_.find(item.control)) controls_.remove(item.control);
      by_control_.erase(item.control);
    }
    // A key that is gone must not be reported later as the drag or hold the focus.
    if (dragging_ == key) dragging_ = 0;
    if (pressed_panel_ == key) pressed_panel_ = 0;
    by_identity_.erase(item.identity);
    removed_.push_back(key);
  }
  for (const ImmediateKey key : gone) items_.erase(key);
}

// Builds the new frame's state. The chains are worked out once before the loop, and each element
// then only looks for its own key in them.
void HeadlessImmediateUi::latch_input() {
  // The coordinates start at -1, so nothing is hovered until a pointer report arrives.
  const bool pointed = mouse_x_ >= 0 && mouse_y_ >= 0;
  const std::string under = pointed ? controls_.control_at(mouse_x_, mouse_y_) : std::string();
  std::string drop_under;
  if (dragging_ && pointed) {
    auto source = items_.find(dragging_);
    if (source != items_.end()) {
      // The dragged control is left out of the hit test; being under the pointer itself, it could
      // hide the target.
      drop_under = controls_.control_at(mouse_x_, mouse_y_, source->second.control);
      const ImmediateKey target = element_of(drop_under);
      if (target == 0 || !flag(items_[target].written, "enable_drop")) drop_under.clear();
    }
  }
  const ImmediateKey drop_target = drop_under.empty() ? 0 : element_of(drop_under);
  const ImmediateKey focused_input = focused_.empty() ? 0 : element_of(focused_);
  const std::vector<ImmediateKey> pressed = pressed_.empty() ? std::vector<ImmediateKey>() : chain(element_of(pressed_));
  // A focused input wins over the pressed panel, which gets the focus back when the input loses
  // it.
  const std::vector<ImmediateKey> focused = chain(focused_input != 0 ? focused_input : pressed_panel_);
  const std::vector<ImmediateKey> hovered = chain(element_of(under));
  auto holds = [](const std::vector<ImmediateKey>& keys, ImmediateKey key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  };
  for (auto& [key, item] : items_) {
    if (item.view) continue;
    // One-time events come from `next` and are gone a frame later; hover, focus, press and drag
    // are set afresh below.
    item.now = std::move(item.next);
    item.next = {};
    if (item.end_due) {
      item.next.on_drag_end = item.end_due;
      item.end_due.reset();
    }
    const bool hover = holds(hovered, key);
    item.now.hover = hover;
    // Compares with the last latch: for hover no, yes, yes, no, the enter falls in the second
    // frame and the leave in the fourth.
    item.now.on_mouse_enter = hover && !item.hovered;
    item.now.on_mouse_leave = !hover && item.hovered;
    item.hovered = hover;
    item.now.focus = holds(focused, key);
    if (holds(pressed, key)) item.now.press = pressed_button_;
    if (key == dragging_) item.now.drag = drag_button_;
    if (key == drop_target) item.now.drop_hover = dragging_;
  }
}

// Gathers element states into their views. All views are reset in a pass of their own, because the
// map has no fixed order and a later reset would wipe what was already gathered.
void HeadlessImmediateUi::fold_views() {
  for (auto& [key, item] : items_) {
    if (item.view) item.view_now = {};
  }
  for (auto& [key, item] : items_) {
    if (item.view) continue;
    auto view_it = items_.find(item.view_key);
    if (view_it == items_.end()) continue;
    ViewState& view = view_it->second.view_now;
    const ElementState& s = item.now;
    if (s.on_drag_begin) view.on_drag_begin = key;
    if (s.on_drag_end) view.on_drag_end = key;
    if (s.drag) view.drag = key;
    if (s.drop_hover) view.drop_hover = key;
    if (s.on_drop) view.on_drop = key;
    view.hover = view.hover || s.hover;
    view.focus = view.focus || s.focus;
    if (s.press) view.press = s.press;
    if (s.on_mouse_down) view.on_mouse_down = s.on_mouse_down;
    if (s.on_click) view.on_click = s.on_click;
    if (s.on_double_click) view.on_double_click = s.on_double_click;
  }
}

// The order matters: removal compares with the old frame number, the latch then fills `now`, and
// the views are gathered from that. Clearing `open_` closes whatever was left open.
void HeadlessImmediateUi::next_frame() {
  remove_undescribed();
  ++frame_;
  root_counts_.clear();
  open_.clear();
  latch_input();
  fold_views();
}

size_t HeadlessImmediateUi::elements() const {
  return static_cast<size_t>(std::count_if(items_.begin(), items_.end(), [](const auto& e) { return !e.second.view; }));
}

size_t HeadlessImmediateUi::views() const { return items_.size() - elements(); }

// Empty for an unknown id as well as for a wrapper not yet closed.
std::string HeadlessImmediateUi::held_by(std::string_view wrapper) const {
  auto it = by_control_.find(std::string(wrapper));
  return it == by_control_.end() ? std::string() : items_.at(it->second).held;
}

}  // namespace host
