// The host's retained control tree: the controls the host draws, made in
// batches from creation records and then changed by id.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host {

struct ControlTable;

// The drawing functions of a "canvas" control, reached through
// `ControlHost::call` with the canvas's id first. A polygon's points travel
// as one JSON text: a list of [x, y] lists.
inline constexpr std::array<std::string_view, 11> kCanvasOperations = {
    "clear",       "set_line_width", "set_line_color", "set_fill_color", "draw_line",  "draw_circle",
    "fill_circle", "draw_polygon",   "fill_polygon",   "draw_image",     "rotate"};

// A value crossing to the control host. Records are tables of list entries
// (positions 1..n) and named fields; a callback is a handle the framework
// gave out (the host calls it back through `ControlEvents`).
struct Callback {
  std::int64_t handle = 0;
  bool operator==(const Callback&) const = default;
};
using ControlValue = std::variant<std::monostate, bool, std::int64_t, double, std::string,
                                  std::shared_ptr<ControlTable>, Callback>;

// Named fields and properties, looked up by any text: kept in name order
// in one block (records hold a few fields each), with the lookups and
// inserts of an ordered map. An insert moves the fields behind it.
class ControlFields {
 public:
  using value_type = std::pair<std::string, ControlValue>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  ControlFields() = default;
  // The first of repeated names stays, as in a map.
  ControlFields(std::initializer_list<value_type> fields) {
    entries_.reserve(fields.size());
    for (const auto& field : fields) emplace(field.first, field.second);
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }
  void reserve(size_t n) { entries_.reserve(n); }

  iterator lower_bound(std::string_view name) {
    return std::lower_bound(entries_.begin(), entries_.end(), name,
                            [](const value_type& entry, std::string_view key) { return entry.first < key; });
  }
  const_iterator lower_bound(std::string_view name) const {
    return std::lower_bound(entries_.begin(), entries_.end(), name,
                            [](const value_type& entry, std::string_view key) { return entry.first < key; });
  }
  iterator find(std::string_view name) {
    const auto at = lower_bound(name);
    return at != end() && at->first == name ? at : end();
  }
  const_iterator find(std::string_view name) const {
    const auto at = lower_bound(name);
    return at != end() && at->first == name ? at : end();
  }
  size_t count(std::string_view name) const { return find(name) == end() ? 0 : 1; }
  bool contains(std::string_view name) const { return find(name) != end(); }
  // Throws std::out_of_range when there is no field `name`.
  ControlValue& at(std::string_view name) {
    const auto found = find(name);
    if (found == end()) throw std::out_of_range("no field " + std::string(name));
    return found->second;
  }
  const ControlValue& at(std::string_view name) const {
    const auto found = find(name);
    if (found == end()) throw std::out_of_range("no field " + std::string(name));
    return found->second;
  }
  ControlValue& operator[](std::string_view name) { return emplace(std::string(name), ControlValue{}).first->second; }

  // Adds the field unless `name` is there already.
  std::pair<iterator, bool> emplace(std::string name, ControlValue value) {
    const auto at = lower_bound(name);
    if (at != end() && at->first == name) return {at, false};
    return {entries_.emplace(at, std::move(name), std::move(value)), true};
  }
  // `hint` is where the field belongs, as `lower_bound` gives it.
  iterator emplace_hint(const_iterator hint, std::string name, ControlValue value) {
    if (hint != end() && hint->first == name) return entries_.begin() + (hint - entries_.cbegin());
    const bool fits = (hint == begin() || std::prev(hint)->first < name) && (hint == end() || name < hint->first);
    if (!fits) return emplace(std::move(name), std::move(value)).first;
    return entries_.emplace(hint, std::move(name), std::move(value));
  }
  template <class Value>
  std::pair<iterator, bool> insert_or_assign(std::string name, Value&& value) {
    // Names mostly arrive in order: the end is tried first.
    if (entries_.empty() || entries_.back().first < name) {
      entries_.emplace_back(std::move(name), std::forward<Value>(value));
      return {std::prev(end()), true};
    }
    const auto at = lower_bound(name);
    if (at != end() && at->first == name) {
      at->second = std::forward<Value>(value);
      return {at, false};
    }
    return {entries_.emplace(at, std::move(name), std::forward<Value>(value)), true};
  }

  bool operator==(const ControlFields&) const = default;

 private:
  std::vector<value_type> entries_;
};

struct ControlTable {
  std::vector<ControlValue> list;
  ControlFields fields;
};

// The properties of a creation record, handed over flat: each name once,
// in the order they were given. A host that keeps them by name sorts them
// itself.
class ControlProperties {
 public:
  using Entry = std::pair<std::string, ControlValue>;

  // The value under `name`, appended empty when there is none yet.
  ControlValue& operator[](std::string_view name) {
    for (auto& entry : entries_) {
      if (entry.first == name) return entry.second;
    }
    return entries_.emplace_back(std::string(name), ControlValue{}).second;
  }
  // Appends a name the record does not hold yet.
  template <class Value>
  void add(std::string_view name, Value&& value) {
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(name),
                          std::forward_as_tuple(std::forward<Value>(value)));
  }
  // The value under `name`, or null.
  const ControlValue* find(std::string_view name) const {
    for (const auto& entry : entries_) {
      if (entry.first == name) return &entry.second;
    }
    return nullptr;
  }
  size_t count(std::string_view name) const { return find(name) ? 1 : 0; }
  // The value under `name`; throws std::out_of_range when there is none.
  const ControlValue& at(std::string_view name) const {
    if (const auto* value = find(name)) return *value;
    throw std::out_of_range("no control property " + std::string(name));
  }
  void reserve(size_t n) { entries_.reserve(n); }
  // Drops every entry and keeps the storage.
  void clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

// A creation record: type, id, the parent's id (empty for a top-level
// control) and the property fields.
struct ControlRecord {
  std::string type;
  std::string id;
  std::string parent;
  ControlProperties properties;
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};

// What the host calls back into the state: animation steps, and the end of
// a callback the host will never call again.
class ControlEvents {
 public:
  virtual ~ControlEvents() = default;
  virtual void animation_step(Callback callback, double value) = 0;
  // The host let go of `callback` (its control was removed, its animation
  // ended, the value holding it was replaced, or the host never kept it):
  // the state may let its function go. It runs no script and never calls
  // back into the host.
  virtual void release(Callback callback) = 0;
};

// A callback handed over belongs to the host until it releases it through
// its listener's `release`.
class ControlHost {
 public:
  virtual ~ControlHost() = default;
  // Creates each record in order, under the control its parent names. The
  // records stay the caller's, who may reuse their storage: the host may
  // move their fields' contents out, and keeps nothing of them.
  virtual void create(std::span<ControlRecord> batch) = 0;
  void create(std::vector<ControlRecord> batch) { create(std::span<ControlRecord>(batch)); }
  // The generic property setter; a record value merges into a record
  // property entry by entry.
  virtual void set(std::string_view id, std::string_view property, ControlValue value) = 0;
  virtual void show(std::string_view id, bool visible) = 0;
  virtual void remove(std::string_view id) = 0;
  virtual std::optional<Rect> rect(std::string_view id) = 0;
  // Every other control function, by name, with the control id first.
  virtual std::vector<ControlValue> call(std::string_view name, std::string_view id,
                                         std::vector<ControlValue> args) = 0;
  // Where the host reports back; null for none.
  virtual void listen(ControlEvents* events) = 0;

  // The native per-type control libraries: the properties the library of
  // `type` reads and writes (the empty type names the base library that
  // every type's library falls back on), objects made with (id, name, type,
  // parent id), and their properties by name. An unknown object reads as
  // nullopt and takes no write (false).
  virtual std::vector<std::string> native_properties(std::string_view type) = 0;
  virtual std::int64_t native_new(std::string_view id, std::string_view name, std::string_view type,
                                  std::string_view parent) = 0;
  virtual std::optional<ControlValue> native_get(std::int64_t object, std::string_view property) = 0;
  virtual bool native_set(std::int64_t object, std::string_view property, ControlValue value) = 0;

  // The template compiler: builds the component type named `type` from its
  // class record (`builtin` as the class says) and returns the compiled
  // type's handle.
  virtual std::int64_t compile_template(std::string_view type, bool builtin) = 0;
};

}  // namespace host
