/*
 * Keeps editor state in plain maps and lists that tests fill and read back. The undo history is
 * one list with a cursor, `done_`: records below it are done, those from it on can be redone.
 * Wheel steps go to handlers held by rising id.
 */
#include "host/headless/editor_host.hpp"

namespace host {

std::optional<std::string> MemoryClassRegistry::base_of(std::string_view name) const {
  auto it = bases_.find(name);
  if (it == bases_.end()) return std::nullopt;
  return it->second;
}

void MemoryClassRegistry::record(std::string_view name, std::string_view base) {
  // The latest base wins here, while `records_` keeps repeated calls too.
  bases_.insert_or_assign(std::string(name), std::string(base));
  records_.emplace_back(name, base);
}

void RecordingUndoRedo::append(UndoRecord record) {
  // Drops what was undone: with 3 records and `done_` at 2, the third goes and the new one takes
  // its place.
  records_.resize(done_);
  records_.push_back(std::move(record));
  done_ = records_.size();
}

bool RecordingUndoRedo::undo() {
  if (done_ == 0) return false;
  --done_;
  // Copied: an action may append a record and so move the list.
  const auto action = records_[done_].undo;
  calls_.push_back("undo " + records_[done_].name);
  // The cursor has already moved, so a failing or empty action still counts as undone.
  return action ? action() : false;
}

bool RecordingUndoRedo::redo() {
  if (done_ == records_.size()) return false;
  const auto action = records_[done_].redo;
  calls_.push_back("redo " + records_[done_].name);
  ++done_;
  return action ? action() : false;
}

std::optional<std::string> HeadlessEditorHost::dock_area_root(std::string_view dock_area_id) {
  auto it = dock_roots_.find(dock_area_id);
  if (it == dock_roots_.end()) return std::nullopt;
  return it->second;
}

TabStrip* HeadlessEditorHost::open_dock_area(std::string_view dock_area_id) {
  if (!maker_) return nullptr;
  auto strip = maker_(dock_area_id);
  if (!strip) return nullptr;
  strips_.push_back(std::move(strip));
  // Strips are held by pointer, so this one stays valid as the list grows.
  return strips_.back().get();
}

std::optional<std::string> HeadlessEditorHost::root_of(std::string_view control_id) const {
  auto it = roots_.find(control_id);
  if (it == roots_.end()) return std::nullopt;
  return it->second;
}

void HeadlessEditorHost::set_root(std::string control, std::string root) {
  roots_.insert_or_assign(std::move(control), std::move(root));
}

std::uint64_t HeadlessEditorEvents::add_wheel_handler(WheelHandler handler) {
  const std::uint64_t id = next_++;
  handlers_.emplace(id, std::move(handler));
  return id;
}

void HeadlessEditorEvents::wheel(const WheelStep& step) {
  std::vector<std::uint64_t> ids;
  ids.reserve(handlers_.size());
  // Ids are gathered first, so a handler added during the step waits for the next one.
  for (const auto& entry : handlers_) ids.push_back(entry.first);
  for (const std::uint64_t id : ids) {
    auto it = handlers_.find(id);
    if (it == handlers_.end()) continue;
    const WheelHandler handler = it->second;  // copied: the call may withdraw it
    handler(step);
  }
}

}  // namespace host
