/*
 * Keeps a tree of controls in memory: `create`, `set`, `call` and `remove` change it and also log
 * the request, and `advance` moves sprites and animations by the time given. Changes that can move
 * a control set `dirty_`, and the readers of rectangles (`rect`, `control_at`, `dump_json`) run
 * `layout` first, which works only when that flag is set. Layout takes two passes, content sizes
 * from the leaves up and then rectangles from the screen down. Callback handles are counted in
 * `held_` across properties and animations, and a handle is released through `events_` when its
 * last holder goes. The tree walks use their own stacks, so a deep tree does not use up the C++
 * stack.
 */
#include "host/headless/control_tree.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/json_string.hpp"

namespace host {

namespace {

// A null table pointer gives the same answer as a value that is no table, so callers need one
// check before reading.
const ControlTable* table_of(const ControlValue& value) {
  const auto* table = std::get_if<std::shared_ptr<ControlTable>>(&value);
  return table && *table ? table->get() : nullptr;
}

std::string text_of(const ControlValue* value) {
  if (!value) return {};
  if (const auto* text = std::get_if<std::string>(value)) return *text;
  return {};
}

const ControlValue* property_of(const HeadlessControls::Node& node, std::string_view name) {
  auto it = node.properties.find(name);
  return it == node.properties.end() ? nullptr : &it->second;
}

// Calls `f` with the handle of every callback in the value.
template <class F>
void for_each_callback(const ControlValue& value, const F& f) {
  // A callback found twice in the value is reported twice. `hold` and `drop` both count through
  // this walk, so their counts match as long as the value does not change in between.
  if (const auto* callback = std::get_if<Callback>(&value)) {
    f(callback->handle);
  } else if (const ControlTable* table = table_of(value)) {
    for (const auto& entry : table->list) for_each_callback(entry, f);
    for (const auto& [key, entry] : table->fields) for_each_callback(entry, f);
  }
}

// A copy whose records are copies too, so later merges never reach the
// value the caller handed over.
ControlValue deep_copy(const ControlValue& value) {
  const ControlTable* table = table_of(value);
  if (!table) return value;
  auto copy = std::make_shared<ControlTable>();
  for (const auto& entry : table->list) copy->list.push_back(deep_copy(entry));
  for (const auto& [key, entry] : table->fields) copy->fields[key] = deep_copy(entry);
  return copy;
}

// Merges a record value into a record property entry by entry; anything
// else replaces.
void merge_into(ControlValue& target, const ControlValue& value) {
  // The merge is one level deep: a nested record replaces the old one whole. Merging {a = {x = 3}}
  // into {a = {x = 1, y = 2}} leaves a = {x = 3}, while other keys beside `a` stay.
  const ControlTable* incoming = table_of(value);
  if (!incoming) {
    target = value;
    return;
  }
  auto* existing = std::get_if<std::shared_ptr<ControlTable>>(&target);
  if (!existing || !*existing) {
    target = deep_copy(value);
    return;
  }
  ControlTable& into = **existing;
  // List entries are replaced by position and a longer old list keeps its tail: [9] merged into
  // [1, 2, 3] gives [9, 2, 3].
  for (size_t i = 0; i < incoming->list.size(); ++i) {
    if (i < into.list.size()) {
      into.list[i] = deep_copy(incoming->list[i]);
    } else {
      into.list.push_back(deep_copy(incoming->list[i]));
    }
  }
  for (const auto& [key, entry] : incoming->fields) into.fields[key] = deep_copy(entry);
}

// A layout record, read through.
class Layout {
 public:
  // Keeps a bare pointer into the properties, so a Layout must not outlive them or a change of
  // their "layout" entry. With no such record every read finds nothing and the callers' defaults
  // apply.
  explicit Layout(const ControlFields& properties) {
    if (auto it = properties.find("layout"); it != properties.end()) table_ = table_of(it->second);
  }

  const ControlValue* get(const char* key) const {
    if (!table_) return nullptr;
    auto it = table_->fields.find(key);
    return it == table_->fields.end() ? nullptr : &it->second;
  }
  std::optional<double> number(const char* key) const { return number_of(get(key)); }
  std::string text(const char* key) const { return text_of(get(key)); }

  // A pair {a, b}, or nothing.
  std::optional<std::pair<double, double>> pair(const char* key) const {
    const ControlValue* value = get(key);
    const ControlTable* pair = value ? table_of(*value) : nullptr;
    // Both entries must be numbers; a half-filled pair counts as absent instead of being padded
    // with 0.
    if (!pair || pair->list.size() < 2) return std::nullopt;
    auto a = number_of(&pair->list[0]);
    auto b = number_of(&pair->list[1]);
    if (!a || !b) return std::nullopt;
    return std::make_pair(*a, *b);
  }

  struct Sides {
    double top = 0, bottom = 0, left = 0, right = 0;
  };
  Sides sides(const char* key) const {
    Sides sides;
    const ControlValue* value = get(key);
    // One number stands for all four sides; a record gives them by name, and a side that is
    // missing or not a number is 0.
    if (auto all = number_of(value)) return {*all, *all, *all, *all};
    const ControlTable* record = value ? table_of(*value) : nullptr;
    if (!record) return sides;
    auto side = [record](const char* name) {
      auto it = record->fields.find(name);
      return it == record->fields.end() ? 0.0 : number_of(&it->second).value_or(0.0);
    };
    return {side("top"), side("bottom"), side("left"), side("right")};
  }

 private:
  const ControlTable* table_ = nullptr;
};

// The control's own size inside an inner box of `inner_w` x `inner_h`:
// fixed pixels, else a grow share of the inner box, else (-1) the
// content's size `fit`, else the other side through `ratio`, else 0.
std::pair<double, double> size_of(const Layout& layout, double inner_w, double inner_h,
                                  std::pair<double, double> fit) {
  // The order of the tests sets the priority: with a width of -1 and a grow_width of 0.5 in a box
  // 200 wide, the share wins and gives 100. The share is of the whole inner box, not of what the
  // siblings leave over, so two children with a share of 1 overflow a row.
  auto side = [&layout](const char* fixed, const char* grow, double inner,
                        double content) -> std::optional<double> {
    const auto px = layout.number(fixed);
    if (px && *px >= 0) return *px;
    if (auto share = layout.number(grow)) return *share * inner;
    if (px && *px == -1) return content;
    return std::nullopt;
  };
  auto w = side("width", "grow_width", inner_w, fit.first);
  auto h = side("height", "grow_height", inner_h, fit.second);
  // The ratio fills in a side that is still unknown and never changes a known one: a width of 320
  // with the ratio {16, 9} and no height gives 180. Both parts must be above 0, which also keeps
  // the division valid.
  if (auto ratio = layout.pair("ratio"); ratio && ratio->first > 0 && ratio->second > 0) {
    if (w && !h) h = *w * ratio->second / ratio->first;
    if (h && !w) w = *h * ratio->first / ratio->second;
  }
  return {w.value_or(0), h.value_or(0)};
}

// The width of a label's text: half the font size for each character
// before U+1100, the whole size for wider scripts (CJK and after).
double text_width(const std::string& text, double size) {
  double width = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes the UTF-8 character takes. At size 16 an ASCII letter
    // followed by the three bytes of U+4E2D measures 8 + 16 = 24.
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = lead;
    // A character cut off by the end of the text is not decoded; its lead byte stands for the
    // code, so it counts as half a width and nothing past the end is read.
    if (length > 1 && i + length <= text.size()) {
      code = lead & (0xFF >> (length + 1));
      for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    width += code < 0x1100 ? size / 2 : size;
    // Steps by at least one byte and at most to the end, so the loop ends on malformed text too.
    i += std::max<size_t>(1, std::min(length, text.size() - i));
  }
  return width;
}

// Offset of a span of `size` in a space of `space` by "start"/"center"/"end".
// An empty or unknown mode centres.
double place(const std::string& how, double space, double size) {
  if (how == "start") return 0;
  if (how == "end") return space - size;
  // A span larger than its space gets a negative offset and sticks out equally on both sides: 140
  // in 100 starts at -20.
  return (space - size) / 2;
}

// Maps progress 0..1 to eased progress, with 0 and 1 kept in place. For "ease_in_out" 0.25 gives
// 0.125 and 0.75 gives 0.875, and the two halves meet at 0.5. An unknown or empty name is linear.
double ease(const std::string& easing, double t) {
  if (easing == "ease_in") return t * t;
  if (easing == "ease_out") return t * (2 - t);
  if (easing == "ease_in_out" || easing == "ease") {
    return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
  }
  return t;
}

void append_number(std::string& out, double value) {
  // Whole numbers below 1e15 are written without a fraction or exponent, so 3.0 becomes 3. The
  // finite test comes first because the cast to an integer is undefined for infinities and NaN,
  // which end up as 0 below; JSON has no form for them.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    out += std::to_string(static_cast<long long>(value));
    return;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.14g", std::isfinite(value) ? value : 0.0);
  out += buffer;
}

void append_fields(std::string& out, const ControlFields& fields) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : fields) {
    if (!first) out += ',';
    first = false;
    append_json_string(out, key);
    out += ':';
    append_json(out, value);
  }
  out += '}';
}

}  // namespace

// Booleans and strings are not converted, and a null pointer gives nothing, so the result of a
// lookup can be passed in unchecked. Integers beyond 2^53 may lose their last digits in a double.
std::optional<double> number_of(const ControlValue* value) {
  if (!value) return std::nullopt;
  if (const auto* i = std::get_if<std::int64_t>(value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(value)) return *d;
  return std::nullopt;
}

void append_json(std::string& out, const ControlValue& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out += "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          out += v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          out += std::to_string(v);
        } else if constexpr (std::is_same_v<T, double>) {
          append_number(out, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          append_json_string(out, v);
        } else if constexpr (std::is_same_v<T, Callback>) {
          out += std::to_string(v.handle);
        } else {
          if (!v) {
            // A table with list entries and no fields becomes an array. An empty table falls
            // through to the next branch and is written as {}.
            out += "null";
          } else if (v->fields.empty() && !v->list.empty()) {
            out += '[';
            for (size_t i = 0; i < v->list.size(); ++i) {
              if (i > 0) out += ',';
              append_json(out, v->list[i]);
            }
            out += ']';
          } else {
            ControlFields fields = v->fields;
            // In a mixed table the list entries join the fields under their positions counted from
            // 1, so two entries get the keys "1" and "2"; a field that already has such a key is
            // overwritten in this copy.
            for (size_t i = 0; i < v->list.size(); ++i) fields[std::to_string(i + 1)] = v->list[i];
            append_fields(out, fields);
          }
        }
      },
      value);
}

HeadlessControls::HeadlessControls(Pump* pump) {
  // Time moves through the pump's step when a pump is given; without one, `advance` has to be
  // called directly. The step captures `this`, so it must not run after the object is gone.
  if (pump) steps_ = pump->add([this](double ms) { advance(ms); });
}

void HeadlessControls::hold(std::int64_t handle) {
  // Handle 0 means no callback and is not counted, which lets callers pass a handle without
  // testing it first.
  if (handle != 0) ++held_[handle];
}

void HeadlessControls::hold(const ControlValue& value) {
  for_each_callback(value, [this](std::int64_t handle) { hold(handle); });
}

// Gives back one count. With two holders the first drop leaves 1 and returns, and the second
// erases the entry and releases the callback. A handle that is not counted, such as 0, is ignored.
void HeadlessControls::drop(std::int64_t handle) {
  auto it = held_.find(handle);
  if (it == held_.end() || --it->second > 0) return;
  held_.erase(it);
  if (events_) events_->release(Callback{handle});
}

// For values handed over by a caller: callbacks that found a holder stay, and the others are
// released here, since no later `drop` would reach them. Run it after the holders have been
// counted, or a callback just stored is released.
void HeadlessControls::release_unkept(const ControlValue& value) {
  for_each_callback(value, [this](std::int64_t handle) {
    if (handle != 0 && !held_.contains(handle) && events_) events_->release(Callback{handle});
  });
}

// An empty parent stands for the screen's own list. Another parent must be in `nodes_`, because
// the lookup is dereferenced unchecked.
std::list<std::string>& HeadlessControls::siblings_of(const std::string& parent) {
  if (parent.empty()) return top_;
  return nodes_.find(parent)->second.children;
}

void HeadlessControls::attach(const std::string& id, Node& node, const std::string& parent) {
  node.parent = parent;
  auto& siblings = siblings_of(parent);
  // The node keeps its list position, and std::list iterators stay valid while other entries come
  // and go, so `detach` and "set_order" can erase it without a search.
  node.place = siblings.insert(siblings.end(), id);
}

// Takes the id out of its parent's list and leaves the node itself with a stale `place`. The
// caller must then attach it again or erase it, and must detach before erasing, since the parent
// is read from the node.
void HeadlessControls::detach(const std::string& id) {
  auto it = nodes_.find(id);
  if (it == nodes_.end()) return;
  siblings_of(it->second.parent).erase(it->second.place);
}

void HeadlessControls::erase_subtree(const std::string& id) {
  std::vector<std::string> pending{id};
  while (!pending.empty()) {
    const std::string next = std::move(pending.back());
    pending.pop_back();
    auto it = nodes_.find(next);
    if (it == nodes_.end()) continue;
    if (it->second.type == "sprites") sprites_.erase(next);
    // The child ids are copied to the stack before the node is erased further down, because its
    // own list goes with it.
    pending.insert(pending.end(), it->second.children.begin(), it->second.children.end());
    if (!animations_.empty()) {
      // A removed control's animations end without a last step, and the count each one holds on
      // its callback is given back.
      std::erase_if(animations_, [this, &next](const Animation& a) {
        if (a.id != next) return false;
        drop(a.callback.handle);
        return true;
      });
    }
    for (const auto& [name, value] : it->second.properties) {
      for_each_callback(value, [this](std::int64_t handle) { drop(handle); });
    }
    nodes_.erase(it);
  }
}

// A control counts as within itself. The walk goes up by the stored parents and ends at the empty
// parent of a top-level control.
bool HeadlessControls::within(const std::string& id, const std::string& ancestor) const {
  for (std::string_view at = id; !at.empty();) {
    if (at == ancestor) return true;
    auto it = nodes_.find(at);
    if (it == nodes_.end()) return false;
    at = it->second.parent;
  }
  return false;
}

void HeadlessControls::create(std::span<ControlRecord> batch) {
  std::vector<std::string> ids;
  ids.reserve(batch.size());
  for (auto& record : batch) {
    ids.push_back(record.id);
    // Control ids are unique over the whole tree. When the id exists already, the old control
    // leaves with its whole subtree, so children from before are not carried over to the new one.
    auto [it, fresh] = nodes_.try_emplace(record.id);
    if (!fresh) {  // a repeated id takes the earlier control's place
      detach(record.id);
      erase_subtree(record.id);
      it = nodes_.try_emplace(record.id).first;
    }
    Node& node = it->second;
    // Types and properties are moved out of the batch, so the caller's records are used up
    // afterwards. When a property name repeats within a record, the last value stays.
    node.type = std::move(record.type);
    node.properties.clear();
    for (auto& [name, value] : record.properties) node.properties.insert_or_assign(std::move(name), std::move(value));
    if (node.type == "sprites") sprites_.insert(record.id);
    for (const auto& [name, value] : node.properties) hold(value);
    // Under the named parent when there is one (a control is never its own;
    // the empty parent is the screen, also when a control's id is empty).
    const bool under = !record.parent.empty() && record.parent != record.id &&
                       nodes_.contains(record.parent);
    // Records are attached in batch order, so a parent must exist already or come earlier in the
    // batch; a child listed before its new parent lands on the screen. New controls go to the end
    // of their parent's list.
    attach(it->first, node, under ? record.parent : std::string());
  }
  batches_.push_back(std::move(ids));
  dirty_ = true;
}

void HeadlessControls::set(std::string_view id, std::string_view property, ControlValue value) {
  std::vector<std::int64_t> replaced;
  if (auto it = nodes_.find(id); it != nodes_.end()) {
    auto& properties = it->second.properties;
    auto entry = properties.lower_bound(property);
    if (entry == properties.end() || entry->first != property) {
      entry = properties.emplace_hint(entry, std::string(property), ControlValue{});
    }
    // Notes the old handles before the merge overwrites them, but drops them only after the merged
    // value is held. Say callbacks 5 and 7 are stored and 9 replaces 5: 7 goes from 1 to 2 and
    // back to 1, while 5 falls to 0 and is released. Dropping first would release 7 while it is
    // still in use.
    for_each_callback(entry->second, [&replaced](std::int64_t handle) { replaced.push_back(handle); });
    merge_into(entry->second, value);
    hold(entry->second);
    // What layout reads: the layout, and a label's text and font.
    if (property == "layout" || (it->second.type == "label" && (property == "text" || property == "font"))) {
      dirty_ = true;
    }
  }
  // Plays from the value just written, not from the merged property, so a later write without a
  // `custom` entry does not start an earlier one again.
  if (property == "transition" && nodes_.count(id)) play_custom_transition(id, value);
  // Writes to unknown ids are logged as well; their callbacks found no holder, so `release_unkept`
  // below lets them go.
  writes_.push_back({std::string(id), std::string(property), value});
  for (const std::int64_t handle : replaced) drop(handle);
  release_unkept(value);
}

// A transition record's `custom` entry {time, func, from, to, callback} is
// played as a value animation, the way `animate` plays one; the other
// transitions are only recorded.
void HeadlessControls::play_custom_transition(std::string_view id, const ControlValue& value) {
  const auto* record = std::get_if<std::shared_ptr<ControlTable>>(&value);
  if (record == nullptr || !*record) return;
  const auto custom = (*record)->fields.find("custom");
  if (custom == (*record)->fields.end()) return;
  const auto* entry = std::get_if<std::shared_ptr<ControlTable>>(&custom->second);
  if (entry == nullptr || !*entry) return;
  const auto& fields = (*entry)->fields;
  const auto field = [&](const char* key) -> const ControlValue* {
    const auto found = fields.find(key);
    return found == fields.end() ? nullptr : &found->second;
  };
  // Without a callback there is nobody to hand the values to, so no animation is started. The
  // other fields have defaults: 0 for the numbers and linear easing for `func`.
  const auto* callback = field("callback") ? std::get_if<Callback>(field("callback")) : nullptr;
  if (callback == nullptr) return;
  Animation animation;
  animation.id = std::string(id);
  animation.name = "custom";
  animation.callback = *callback;
  animation.from = number_of(field("from")).value_or(0);
  animation.to = number_of(field("to")).value_or(0);
  animation.easing = text_of(field("func"));
  animation.duration = number_of(field("time")).value_or(0);
  // The animation holds a count of its own, so its callback outlives a later write that replaces
  // the transition property.
  hold(animation.callback.handle);
  animations_.push_back(std::move(animation));
}

// Goes through `set`, so it is logged as a write to "show". It does not ask for a new layout: a
// hidden control keeps its place and its size, and `control_at` is what passes over it.
void HeadlessControls::show(std::string_view id, bool visible) {
  set(id, "show", visible);
}

void HeadlessControls::remove(std::string_view id) {
  removals_.emplace_back(id);
  // A copy of the id, because the caller's view may point into the node that is about to be
  // erased.
  const std::string key(id);
  if (!nodes_.count(key)) return;
  detach(key);
  erase_subtree(key);
  dirty_ = true;
}

std::optional<Rect> HeadlessControls::rect(std::string_view id) {
  auto it = nodes_.find(id);
  if (it == nodes_.end()) return std::nullopt;
  // Layout adds and removes no nodes, so the iterator found before it still holds. The rectangle
  // is in screen coordinates, not relative to the parent.
  layout();
  return it->second.rect;
}

std::vector<ControlValue> HeadlessControls::call(std::string_view name, std::string_view id,
                                                 std::vector<ControlValue> args) {
  if (name == "set_global_scale") {  // the host's own setting, kept apart from control calls
    global_scale_ = number_of(args.empty() ? nullptr : &args[0]).value_or(1);
    return {};
  }
  calls_.push_back({std::string(name), std::string(id), args});
  // The arguments are judged after the call has run: "animate" holds its callback and keeps it,
  // while a callback sent to an unknown control is released below.
  auto results = call_kept(name, id, args);
  for (const auto& arg : args) release_unkept(arg);
  return results;
}

std::vector<ControlValue> HeadlessControls::call_kept(std::string_view name, std::string_view id,
                                                      std::vector<ControlValue>& args) {
  auto it = nodes_.find(id);
  if (it == nodes_.end()) return {};
  Node& node = it->second;
  const std::string key(id);
  // Drawing operations on a canvas are kept as text, one line for each, such as `name [1,2.5]`,
  // and "clear" empties the list. They return here, so on a canvas these names never reach the
  // branches below.
  if (node.type == "canvas" &&
      std::find(kCanvasOperations.begin(), kCanvasOperations.end(), name) != kCanvasOperations.end()) {
    if (name == "clear") {
      node.drawing.clear();
    } else {
      std::string line(name);
      line += " [";
      for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) line += ',';
        append_json(line, args[i]);
      }
      node.drawing.push_back(line + "]");
    }
    return {};
  }
  if (name == "set_parent") {
    const std::string parent = text_of(args.empty() ? nullptr : &args[0]);
    // Never under itself or one of its own descendants.
    if (parent.empty() || (nodes_.count(parent) && !within(parent, key))) {
      detach(key);
      attach(key, node, parent);
      dirty_ = true;
    }
  } else if (name == "set_order") {
    // (other id, position): 0 before it, 1 after it, 2 first, 3 last.
    const std::string other = text_of(args.empty() ? nullptr : &args[0]);
    const int position = static_cast<int>(number_of(args.size() > 1 ? &args[1] : nullptr).value_or(3));
    auto& siblings = siblings_of(node.parent);
    // The control leaves the list before `other` is looked up, so naming itself finds nothing and
    // puts it last. With siblings a, b, c, moving a by (c, 0) gives b, a, c, and by (b, 1) gives
    // b, a, c too.
    siblings.erase(node.place);
    auto at = std::find(siblings.begin(), siblings.end(), other);
    if (position == 2) {
      at = siblings.begin();
    } else if ((position == 0 || position == 1) && at != siblings.end()) {
      if (position == 1) ++at;
    } else {
      at = siblings.end();
    }
    node.place = siblings.insert(at, key);
    dirty_ = true;
  } else if (name == "subscribe") {
    const std::string event = text_of(args.empty() ? nullptr : &args[0]);
    // An event is kept once however often it is subscribed, so one "unsubscribe" is enough to end
    // it.
    if (std::find(node.events.begin(), node.events.end(), event) == node.events.end()) {
      node.events.push_back(event);
    }
  } else if (name == "unsubscribe") {
    const std::string event = text_of(args.empty() ? nullptr : &args[0]);
    std::erase(node.events, event);
  } else if (name == "animate") {
    // (name, step callback, start, end, easing, duration in ms)
    Animation animation;
    animation.id = key;
    animation.name = text_of(args.size() > 0 ? &args[0] : nullptr);
    if (args.size() > 1) {
      if (const auto* callback = std::get_if<Callback>(&args[1])) animation.callback = *callback;
    }
    animation.from = number_of(args.size() > 2 ? &args[2] : nullptr).value_or(0);
    animation.to = number_of(args.size() > 3 ? &args[3] : nullptr).value_or(0);
    animation.easing = text_of(args.size() > 4 ? &args[4] : nullptr);
    animation.duration = number_of(args.size() > 5 ? &args[5] : nullptr).value_or(0);
    hold(animation.callback.handle);
    // Animations are not matched by name: a second one with the same name runs beside the first.
    // The first value is sent by the next `advance`, not from here.
    animations_.push_back(std::move(animation));
  } else if (name == "get_image_wh") {
    auto image = node.properties.find("image");
    auto size = image_sizes_.find(image == node.properties.end() ? std::string() : text_of(&image->second));
    if (size == image_sizes_.end()) return {0.0, 0.0};
    return {size->second.first, size->second.second};
  } else if (name.starts_with("get_")) {
    auto property = node.properties.find(name.substr(4));
    if (property == node.properties.end()) return {};
    // "get_layout" reads the property "layout". The copy keeps the caller from changing the stored
    // record, which would go past both the layout flag and the callback counts.
    return {deep_copy(property->second)};
  }
  return {};
}

void HeadlessControls::advance(double ms) {
  // A sprite's time grows only while its "playing" property is true; pausing keeps the time
  // reached, so it goes on from the same frame.
  for (const auto& id : sprites_) {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) continue;
    auto playing = it->second.properties.find("playing");
    if (playing != it->second.properties.end() && std::get_if<bool>(&playing->second) &&
        std::get<bool>(playing->second)) {
      it->second.played_ms += ms;
    }
  }
  // The list is emptied first and the unfinished animations are put back before a callback runs.
  // An animation started from inside a step then joins `animations_` without disturbing a loop
  // over it, and gets its first step in the next `advance`.
  std::vector<Animation> running = std::move(animations_);
  animations_.clear();
  std::vector<std::pair<Callback, double>> steps;
  std::vector<std::int64_t> ended;
  for (auto& animation : running) {
    animation.elapsed += ms;
    // Progress stops at 1, so the last step lands on the end value however long the frame was.
    // From 0 to 10 over 200 ms, linear, 50 ms gives 0.25 and the value 2.5. A duration of 0 or
    // less ends in the first step and avoids the division.
    const double t = animation.duration <= 0 ? 1 : std::min(1.0, animation.elapsed / animation.duration);
    steps.emplace_back(animation.callback,
                       animation.from + (animation.to - animation.from) * ease(animation.easing, t));
    if (t < 1) {
      animations_.push_back(std::move(animation));
    } else {
      ended.push_back(animation.callback.handle);
    }
  }
  if (events_) {
    for (const auto& [callback, value] : steps) events_->animation_step(callback, value);
  }
  // After the last step: an ended animation's callback goes unless kept elsewhere.
  for (const std::int64_t handle : ended) drop(handle);
}

std::optional<int> HeadlessControls::sprite_frame(std::string_view id) const {
  auto it = nodes_.find(id);
  if (it == nodes_.end() || it->second.type != "sprites") return std::nullopt;
  const auto& properties = it->second.properties;
  auto number = [&](const char* key) -> std::optional<double> {
    auto p = properties.find(key);
    return p == properties.end() ? std::nullopt : number_of(&p->second);
  };
  const double first = number("start_frame").value_or(1);
  // Without "end_frame" the "frame_count" is taken as the number of the last frame, and without
  // both there is one frame.
  const double last = number("end_frame").value_or(number("frame_count").value_or(first));
  const double interval = number("interval").value_or(0);
  const double count = std::max(1.0, last - first + 1);
  const double steps = interval > 0 ? std::floor(it->second.played_ms / interval) : 0;
  auto loop = properties.find("loop");
  const bool looping = loop != properties.end() && std::get_if<bool>(&loop->second) && std::get<bool>(loop->second);
  // With frames 1 to 4, an interval of 100 and 450 ms played, 4 steps have passed: a looping
  // sprite is back at frame 1, and one that does not loop stays on frame 4. An interval of 0 or
  // less stays on the first frame, and `count` is at least 1, so the remainder is defined.
  const double frame = looping ? first + std::fmod(steps, count) : std::min(first + steps, first + count - 1);
  return static_cast<int>(frame);
}

// The lists are not combined: "panel" gives its own two names without the six of the empty type,
// and other types give an empty list.
std::vector<std::string> HeadlessControls::native_properties(std::string_view type) {
  if (type.empty()) return {"show", "enable", "opacity", "color", "image", "z_index"};
  if (type == "panel") return {"layout", "clip"};
  return {};
}

std::int64_t HeadlessControls::native_new(std::string_view id, std::string_view name, std::string_view type,
                                          std::string_view parent) {
  // Numbers count up and are not reused. These objects live in `natives_`, apart from the tree, so
  // they have no rectangle and do not show up in `control_at` or `dump_json`.
  const std::int64_t object = ++next_native_;
  natives_[object] = {std::string(id), std::string(name), std::string(type), std::string(parent), {}};
  return object;
}

std::optional<ControlValue> HeadlessControls::native_get(std::int64_t object, std::string_view property) {
  auto it = natives_.find(object);
  if (it == natives_.end()) return std::nullopt;
  auto value = it->second.properties.find(property);
  // Two kinds of nothing: an unknown object gives no value at all, and a known object without the
  // property gives an empty value.
  if (value == it->second.properties.end()) return ControlValue{};
  return deep_copy(value->second);
}

bool HeadlessControls::native_set(std::int64_t object, std::string_view property, ControlValue value) {
  auto it = natives_.find(object);
  if (it == natives_.end()) {
    release_unkept(value);
    return false;
  }
  auto& slot = it->second.properties[std::string(property)];
  // Holds the new value before dropping the old one, so setting the same callback again does not
  // release it in between. Unlike `set`, the new value replaces the old one whole, with no merge.
  hold(value);
  for_each_callback(slot, [this](std::int64_t handle) { drop(handle); });
  slot = std::move(value);
  return true;
}

// Empties the request logs and nothing else; controls, animations and callback counts stay. The
// logs do not count as holders, so a handle in them may have been released already.
void HeadlessControls::clear_record() {
  batches_.clear();
  writes_.clear();
  removals_.clear();
  calls_.clear();
}

void HeadlessControls::set_screen(double width, double height) {
  screen_width_ = width;
  screen_height_ = height;
  // Top-level controls are sized and placed in the screen's box, so a new size can move the whole
  // tree.
  dirty_ = true;
}

void HeadlessControls::set_image_size(std::string image, double width, double height) {
  // Only "get_image_wh" reads these sizes; they do not feed the layout, so `dirty_` stays as it
  // is.
  image_sizes_[std::move(image)] = {width, height};
}

// The pointer is good until the control is removed or created anew under the same id.
const HeadlessControls::Node* HeadlessControls::find(std::string_view id) const {
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : &it->second;
}

const ControlValue* HeadlessControls::property(std::string_view id, std::string_view name) const {
  const Node* node = find(id);
  if (!node) return nullptr;
  auto it = node->properties.find(name);
  return it == node->properties.end() ? nullptr : &it->second;
}

std::string HeadlessControls::named(std::string_view name) const {
  std::vector<const std::string*> pending;
  // Pushed from last to first so that the first control is popped first. The search is depth
  // first, and of several controls with the same name the first in tree order is returned; an
  // empty string means none.
  for (auto it = top_.rbegin(); it != top_.rend(); ++it) pending.push_back(&*it);
  while (!pending.empty()) {
    const std::string& id = *pending.back();
    pending.pop_back();
    const Node& node = nodes_.find(id)->second;
    const auto it = node.properties.find("name");
    if (it != node.properties.end()) {
      if (const auto* text = std::get_if<std::string>(&it->second); text && *text == name) return id;
    }
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) pending.push_back(&*child);
  }
  return {};
}

std::string HeadlessControls::control_at(double x, double y, std::string_view except) {
  layout();
  std::string found;
  // Depth first in drawing order: among siblings a higher z_index is on
  // top, and of equal ones the later; a child is above its parent.
  std::vector<const std::string*> pending;
  std::vector<const std::string*> siblings;
  const auto push_in_drawing_order = [&](const std::list<std::string>& ids) {
    // One buffer serves the whole walk; its entries are copied to `pending` before the next call
    // clears it.
    siblings.clear();
    for (const auto& id : ids) siblings.push_back(&id);
    // The sort has to be stable, since siblings of equal z_index keep their list order and the
    // later one counts as on top.
    std::stable_sort(siblings.begin(), siblings.end(), [&](const std::string* a, const std::string* b) {
      return z_index(*a) < z_index(*b);
    });
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) pending.push_back(*it);
  };
  push_in_drawing_order(top_);
  while (!pending.empty()) {
    const std::string& id = *pending.back();
    pending.pop_back();
    const Node& node = nodes_.find(id)->second;
    // Skipping here leaves out the children as well, both for `except` and for hidden controls. A
    // "static" control is only passed over itself, and its children can still be found.
    if (!except.empty() && id == except) continue;
    if (const auto* show = std::get_if<bool>(property(id, "show")); show && !*show) continue;
    const Rect& r = node.rect;
    const auto* still = std::get_if<bool>(property(id, "static"));
    // Left and top edges belong to the control, right and bottom ones do not: at x = 0 with a
    // width of 100, x = 100 is outside, so neighbours do not both match. Later matches overwrite
    // earlier ones, which leaves the topmost. Children are tried even when the point is outside
    // their parent.
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height && !(still && *still)) found = id;
    push_in_drawing_order(node.children);
  }
  return found;
}

double HeadlessControls::z_index(std::string_view id) const {
  const ControlValue* value = property(id, "z_index");
  if (!value) return 0;
  if (const auto* whole = std::get_if<std::int64_t>(value)) return static_cast<double>(*whole);
  // Infinite and NaN values count as 0; a NaN would break the ordering the sort relies on.
  if (const auto* real = std::get_if<double>(value); real && std::isfinite(*real)) return *real;
  return 0;
}

bool HeadlessControls::swallows(std::string_view id, std::string_view event) const {
  // Names match with or without the "on_" prefix, and also with "mouse_" in front: "on_click" is
  // met by "on_click", "click" and "mouse_click".
  const std::string_view bare = event.starts_with("on_") ? event.substr(3) : event;
  const std::string names = text_of(property(id, "swallow_events"));
  bool listed = false, passed = false, excepting = false;
  for (size_t at = 0; at < names.size();) {
    const size_t end = names.find_first_of(" ,;|", at);
    std::string_view name = std::string_view(names).substr(at, end == std::string::npos ? end : end - at);
    at = end == std::string::npos ? names.size() : end + 1;
    const bool pass = name.starts_with('!');
    if (pass) name.remove_prefix(1);
    if (name.empty()) continue;
    // One "!" entry turns the list around: with "!click" the control swallows every event except
    // click. An event that is both listed and excepted passes, as `passed` is tested first.
    excepting = excepting || pass;
    const bool host_name = name.starts_with("mouse_") && name.substr(6) == bare;  // "mouse_click"
    if (name != event && name != bare && !host_name) continue;
    (pass ? passed : listed) = true;
  }
  if (passed) return false;
  if (listed || excepting) return true;
  // Reached when the list neither names the event nor holds an exception; then the single
  // "swallow_event" flag decides, and without it the event passes.
  const auto* flag = std::get_if<bool>(property(id, "swallow_event"));
  return flag && *flag;
}

bool HeadlessControls::reports(std::string_view id, std::string_view event) const {
  // The event must match a subscribed name exactly; the prefixes that `swallows` accepts are not
  // tried here.
  const Node* node = find(id);
  return node && std::find(node->events.begin(), node->events.end(), event) != node->events.end();
}

void HeadlessControls::drag_by(std::string_view id, double dx, double dy) {
  auto it = nodes_.find(id);
  if (it == nodes_.end()) return;
  // Offsets add up and stay on the node beside its layout record, so later layouts keep the drag.
  // Children move along, because they are placed from the parent's rectangle, while siblings keep
  // their places.
  it->second.dx += dx;
  it->second.dy += dy;
  dirty_ = true;
}

namespace {

// What a child adds to its parent's content along one side: its fixed or
// fitted size with its margins; nothing for a grow share, which takes the
// parent's size rather than giving it.
std::optional<double> content_side(const Layout& layout, const char* fixed, const char* grow, double fit,
                                   double margins) {
  if (layout.number(grow)) return std::nullopt;
  const auto px = layout.number(fixed);
  // A width of 100 with margins of 5 on both sides gives 110. A side that is neither fixed, fitted
  // nor growing still adds its margins.
  if (px && *px >= 0) return *px + margins;
  if (px && *px == -1) return fit + margins;
  return margins;
}

}  // namespace

void HeadlessControls::fit_contents() {
  // Children before their parents: the tree in pre-order, taken backwards.
  std::vector<Node*> order;
  std::vector<const std::list<std::string>*> pending{&top_};
  // A node enters `order` before its children's list is taken up, so reading `order` backwards
  // meets children before parents, and `fit_w` and `fit_h` are ready when the parent adds them up.
  while (!pending.empty()) {
    const auto* ids = pending.back();
    pending.pop_back();
    for (const auto& id : *ids) {
      Node& node = nodes_.find(id)->second;
      order.push_back(&node);
      pending.push_back(&node.children);
    }
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Node& node = **it;
    const Layout own(node.properties);
    const auto padding = own.sides("padding");
    const std::string direction = own.text("direction");
    double w = 0, h = 0;
    for (const auto& child_id : node.children) {
      const Node& child = nodes_.find(child_id)->second;
      const Layout layout(child.properties);
      const auto margin = layout.sides("margin");
      const auto cw = content_side(layout, "width", "grow_width", child.fit_w, margin.left + margin.right);
      const auto ch = content_side(layout, "height", "grow_height", child.fit_h, margin.top + margin.bottom);
      // Along the flow the sizes add up, and across it the largest counts; without a direction the
      // children overlap, so the largest counts both ways. Two children 50 wide with side margins
      // of 5, in a row with a padding of 10, give 60 + 60 + 20 = 140.
      if (direction == "row") {
        w += cw.value_or(0);
        h = std::max(h, ch.value_or(0));
      } else if (direction == "col") {
        w = std::max(w, cw.value_or(0));
        h += ch.value_or(0);
      } else {
        w = std::max(w, cw.value_or(0));
        h = std::max(h, ch.value_or(0));
      }
    }
    if (node.type == "label") {
      double size = kFontSize;
      if (auto font = node.properties.find("font"); font != node.properties.end()) {
        if (const ControlTable* record = table_of(font->second)) {
          auto entry = record->fields.find("size");
          if (entry != record->fields.end()) {
            const double given = number_of(&entry->second).value_or(kFontSize);
            // A font size that is not a finite number above 0 falls back to `kFontSize`, so it
            // cannot spoil the sizes of the parents.
            if (std::isfinite(given) && given > 0) size = given;
          }
        }
      }
      w = std::max(w, text_width(text_of(property_of(node, "text")), size));
      h = std::max(h, size);
    }
    node.fit_w = w + padding.left + padding.right;
    node.fit_h = h + padding.top + padding.bottom;
  }
}

void HeadlessControls::layout() {
  if (!dirty_) return;
  dirty_ = false;
  // Has to run first, since `size_of` takes a child's content size from `fit_w` and `fit_h`.
  fit_contents();
  // The controls whose children are still to be placed, each in its own
  // rectangle: a walk of its own, as deep as the tree is, not the C++ stack.
  std::vector<const Node*> pending;
  // The screen acts as a parent without properties, so it has no padding and no flow: top-level
  // controls are placed independently of one another. A node enters `pending` once its rectangle
  // is set, which its children then need.
  layout_children({0, 0, screen_width_, screen_height_}, {}, top_, pending);
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    layout_children(node->rect, node->properties, node->children, pending);
  }
}

void HeadlessControls::layout_children(const Rect& box, const ControlFields& properties,
                                       const std::list<std::string>& children,
                                       std::vector<const Node*>& placed) {
  const Layout own(properties);
  const auto padding = own.sides("padding");
  const double inner_x = box.x + padding.left;
  const double inner_y = box.y + padding.top;
  // Padding wider than the box leaves an inner size of 0, so grow shares do not turn negative.
  const double inner_w = std::max(0.0, box.width - padding.left - padding.right);
  const double inner_h = std::max(0.0, box.height - padding.top - padding.bottom);
  const std::string direction = own.text("direction");
  const bool flow = direction == "row" || direction == "col";
  const bool across = direction == "row";

  struct Item {
    Node* node;
    Layout layout;
    Layout::Sides margin;
    double w, h;
  };
  std::vector<Item> items;
  double total = 0;  // the children's outer extent along the flow
  for (const auto& child_id : children) {
    Node& child = nodes_.find(child_id)->second;
    Layout layout(child.properties);
    const auto [w, h] = size_of(layout, inner_w, inner_h, {child.fit_w, child.fit_h});
    Item item{&child, layout, layout.sides("margin"), w, h};
    total += across ? item.margin.left + w + item.margin.right : item.margin.top + h + item.margin.bottom;
    items.push_back(item);
  }

  // Placement along the flow: the start offset and the gap between items.
  double cursor = 0, gap = 0;
  if (flow && !items.empty()) {
    // What the children leave free; it is negative when they overflow, and then "center" and "end"
    // start before the inner box.
    const double space = (across ? inner_w : inner_h) - total;
    const std::string content = own.text(across ? "row_content" : "col_content");
    const double n = static_cast<double>(items.size());
    if (content == "center") {
      cursor = space / 2;
    } else if (content == "end") {
      cursor = space;
    } else if (content == "space_between" && items.size() > 1) {
      gap = space / (n - 1);
    } else if (content == "space_around") {
      gap = space / n;
      cursor = gap / 2;
    }
  }

  for (auto& item : items) {
    const double outer_w = item.margin.left + item.w + item.margin.right;
    const double outer_h = item.margin.top + item.h + item.margin.bottom;
    double x = 0, y = 0;
    if (flow && across) {
      x = cursor;
      cursor += outer_w + gap;
      y = place(item.layout.text("col_self"), inner_h, outer_h);
    } else if (flow) {
      y = cursor;
      cursor += outer_h + gap;
      x = place(item.layout.text("row_self"), inner_w, outer_w);
    } else {
      x = place(item.layout.text("row_self"), inner_w, outer_w);
      y = place(item.layout.text("col_self"), inner_h, outer_h);
    }
    // "position" replaces the computed place, but the cursor has moved on already, so the siblings
    // still leave room for the control. "relative" and "translate" then shift whatever place came
    // out.
    if (auto position = item.layout.pair("position")) {
      x = position->first;
      y = position->second;
    }
    if (auto relative = item.layout.pair("relative")) {
      x += relative->first;
      y += relative->second;
    }
    if (auto translate = item.layout.pair("translate")) {
      // "translate" is in shares of the parent's inner size, not of the control's own: 0.5 in a
      // box 200 wide moves it by 100.
      x += translate->first * inner_w;
      y += translate->second * inner_h;
    }
    // The margin is added last, also to a given "position": 10 with a left margin of 5 ends up 15
    // from the inner edge.
    item.node->rect = {inner_x + x + item.margin.left + item.node->dx,
                       inner_y + y + item.margin.top + item.node->dy, item.w, item.h};
  }
  for (const auto& item : items) placed.push_back(item.node);
}

std::string HeadlessControls::dump_json() {
  layout();
  std::string out = "[";
  // One level per open list of children, the top-level controls first.
  struct Level {
    std::list<std::string>::const_iterator next, end;
    bool first = true;
  };
  std::vector<Level> levels{{top_.begin(), top_.end()}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.end) {
      levels.pop_back();
      // Closing a level ends the children array and also the object of the control that owns it,
      // which was left open when the level was pushed. The outermost level has no owner and ends
      // the document.
      out += levels.empty() ? "]\n" : "]}";
      continue;
    }
    const std::string& id = *level.next++;
    if (!level.first) out += ',';
    level.first = false;
    const Node& node = nodes_.find(id)->second;
    out += "{\"id\":";
    append_json_string(out, id);
    out += ",\"type\":";
    append_json_string(out, node.type);
    out += ",\"parent\":";
    append_json_string(out, node.parent);
    out += ",\"properties\":";
    append_fields(out, node.properties);
    out += ",\"rect\":{\"x\":";
    append_number(out, node.rect.x);
    out += ",\"y\":";
    append_number(out, node.rect.y);
    out += ",\"width\":";
    append_number(out, node.rect.width);
    out += ",\"height\":";
    append_number(out, node.rect.height);
    out += "},\"children\":[";
    // This may move the vector's storage, so `level` must not be used after it; the next round
    // takes the reference anew.
    levels.push_back({node.children.begin(), node.children.end()});
  }
  return out;
}

}  // namespace host
