// A control host that keeps nothing and only counts what it is asked, for
// measuring the framework's own cost. Every callback it is handed goes back
// at once, as a host that never calls it would release it.
#pragma once

#include <cstdint>

#include "host/controls.hpp"

namespace host {

// Counts requests and walks each value it receives to hand the callbacks inside back through the
// listener given to `listen`. Methods that return something answer with an empty, zero or false
// result, so callers get no control data from here. Questions for a rectangle, a native property
// or the property names are not counted.
class NullControls final : public ControlHost {
 public:
  struct Counts {
    // One batch of 50 records adds 50 here and 1 to `batches`.
    std::int64_t created = 0;  // records handed over in batches
    std::int64_t batches = 0;
    std::int64_t sets = 0;
    std::int64_t shows = 0;
    std::int64_t removals = 0;
    // Shared by `call`, `native_new`, `native_set` and `compile_template`.
    std::int64_t calls = 0;
  };

  using ControlHost::create;
  void create(std::span<ControlRecord> batch) override {
    ++counts_.batches;
    counts_.created += static_cast<std::int64_t>(batch.size());
    for (const auto& record : batch) {
      // Only the property values are walked, since they are where this host looks for callbacks in
      // a record.
      for (const auto& [name, value] : record.properties) release(value);
    }
  }
  void set(std::string_view, std::string_view, ControlValue value) override {
    ++counts_.sets;
    release(value);
  }
  void show(std::string_view, bool) override { ++counts_.shows; }
  void remove(std::string_view) override { ++counts_.removals; }
  std::optional<Rect> rect(std::string_view) override { return std::nullopt; }
  std::vector<ControlValue> call(std::string_view, std::string_view, std::vector<ControlValue> args) override {
    ++counts_.calls;
    for (const auto& value : args) release(value);
    return {};
  }
  // The pointer is kept but not owned, so the listener must outlive its use here or be replaced by
  // null.
  void listen(ControlEvents* events) override { events_ = events; }
  std::vector<std::string> native_properties(std::string_view) override { return {}; }
  std::int64_t native_new(std::string_view, std::string_view, std::string_view, std::string_view) override {
    ++counts_.calls;
    return 0;
  }
  std::optional<ControlValue> native_get(std::int64_t, std::string_view) override { return std::nullopt; }
  std::int64_t compile_template(std::string_view, bool) override {
    ++counts_.calls;
    return 0;
  }
  bool native_set(std::int64_t, std::string_view, ControlValue value) override {
    ++counts_.calls;
    release(value);
    return false;
  }

  const Counts& counts() const { return counts_; }

 private:
  // Goes down through tables, both list entries and named fields, so a callback at any depth is
  // found. A table holding one callback in its list and another in a nested table's field leads to
  // two releases. Other kinds of value need nothing.
  void release(const ControlValue& value) {
    if (const auto* callback = std::get_if<Callback>(&value)) {
      // Without a listener there is nobody to hand the callback to, so it is passed over.
      if (events_) events_->release(*callback);
    } else if (const auto* table = std::get_if<std::shared_ptr<ControlTable>>(&value)) {
      // A table value may hold a null pointer, which has no entries to walk.
      if (!*table) return;
      for (const auto& entry : (*table)->list) release(entry);
      for (const auto& [name, entry] : (*table)->fields) release(entry);
    }
  }

  Counts counts_;
  ControlEvents* events_ = nullptr;
};

}  // namespace host
