// A headless editor host: its class registry keeps every record in memory,
// in the order made, for tests to read; its root lookup answers what tests
// set; its undo history keeps every record with a cursor that tests move
// (undo, redo); dock-area roots are what tests set; it opens dock areas,
// making their tab strips with the library's maker; the open map's folder
// is what a test opens; the main window's drags are recorded in order.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/editor_host.hpp"

namespace host {

class MemoryClassRegistry final : public ClassRegistry {
 public:
  std::optional<std::string> base_of(std::string_view name) const override;
  void record(std::string_view name, std::string_view base) override;

  // Every record call, oldest first, as (name, base).
  const std::vector<std::pair<std::string, std::string>>& records() const { return records_; }

 private:
  std::map<std::string, std::string, std::less<>> bases_;
  std::vector<std::pair<std::string, std::string>> records_;
};

// An undo history as editors keep it: a new record drops the records that
// were undone; undo steps back over the latest done record, redo forward.
class RecordingUndoRedo final : public UndoRedoManager {
 public:
  void append(UndoRecord record) override;

  // Calls the undo action of the latest done record and steps back; false
  // (and nothing called) when there is none, else what the action answered.
  bool undo();
  bool redo();

  const std::vector<UndoRecord>& records() const { return records_; }
  size_t done() const { return done_; }
  // Every action called, oldest first: "undo NAME" or "redo NAME".
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  std::vector<UndoRecord> records_;
  size_t done_ = 0;
  std::vector<std::string> calls_;
};

// An event manager whose wheel steps are what tests fire.
class HeadlessEditorEvents final : public EditorEvents {
 public:
  std::uint64_t add_wheel_handler(WheelHandler handler) override;
  void remove_wheel_handler(std::uint64_t id) override { handlers_.erase(id); }

  // Hands the step to every handler registered now, oldest first (a
  // handler withdrawn meanwhile hears nothing).
  void wheel(const WheelStep& step);
  size_t wheel_handlers() const { return handlers_.size(); }

 private:
  std::map<std::uint64_t, WheelHandler> handlers_;
  std::uint64_t next_ = 1;
};

class HeadlessEditorHost final : public EditorHost {
 public:
  MemoryClassRegistry& class_registry() override { return classes_; }
  RecordingUndoRedo& undo_redo() override { return undo_redo_; }
  std::optional<std::string> root_of(std::string_view control_id) const override;
  std::optional<std::string> dock_area_root(std::string_view dock_area_id) override;
  void provide_tab_strips(TabStripMaker maker) override { maker_ = std::move(maker); }

  // Tests place controls in views: the lookup answers `root` for `control`.
  void set_root(std::string control, std::string root);
  void set_dock_area_root(std::string id, std::string root) { dock_roots_[std::move(id)] = std::move(root); }

  // Opens a dock area: makes its tab strip (null while no library has
  // given a maker) and keeps it until the host ends.
  TabStrip* open_dock_area(std::string_view dock_area_id);
  bool has_tab_strips() const { return static_cast<bool>(maker_); }
  std::optional<std::string> map_folder() const override { return map_folder_; }

  // Opens a map in the stand-in editor (nothing closes it).
  void open_map(std::string folder) { map_folder_ = std::move(folder); }
  HeadlessEditorEvents& event_manager() override { return events_; }
  // As control events number it.
  int left_button() const override { return 1; }

  void begin_main_window_drag() override { window_drags_.emplace_back("begin"); }
  void end_main_window_drag() override { window_drags_.emplace_back("end"); }
  // The main window's drags, oldest first: "begin" or "end".
  const std::vector<std::string>& window_drags() const { return window_drags_; }

 private:
  MemoryClassRegistry classes_;
  std::map<std::string, std::string, std::less<>> roots_;
  RecordingUndoRedo undo_redo_;
  std::map<std::string, std::string, std::less<>> dock_roots_;
  TabStripMaker maker_;
  std::vector<std::unique_ptr<TabStrip>> strips_;
  std::optional<std::string> map_folder_;
  HeadlessEditorEvents events_;
  std::vector<std::string> window_drags_;
};

}  // namespace host
