// The desktop editor host, present only in editor states.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The editor's class registry: the scripts' classes by name, each with the
// name of its base class (the empty text for a class without one).
class ClassRegistry {
 public:
  virtual ~ClassRegistry() = default;
  // The base name recorded for `name`; nothing when the name is unknown.
  virtual std::optional<std::string> base_of(std::string_view name) const = 0;
  virtual void record(std::string_view name, std::string_view base) = 0;
};

// One step of the editor's undo history: a name, a data text and the two
// actions, which the manager calls later (each answers whether it acted).
struct UndoRecord {
  std::string name;
  std::string data;
  std::function<bool()> undo;
  std::function<bool()> redo;
};

class UndoRedoManager {
 public:
  virtual ~UndoRedoManager() = default;
  virtual void append(UndoRecord record) = 0;
};

// A tab strip over one dock area, as the editor drives it: where the strip
// goes, how large it is, and which windows join, leave or become selected.
class TabStrip {
 public:
  virtual ~TabStrip() = default;
  virtual void set_position(double x, double y) = 0;
  virtual void set_size(double width, double height) = 0;
  virtual void add_title(std::string_view window_id, std::string_view title) = 0;
  virtual void remove_title(std::string_view window_id) = 0;
  virtual void select_title(std::string_view window_id) = 0;
  virtual void reset() = 0;
  virtual void destroy() = 0;
};

// Makes the tab strip of a dock area (by its id).
using TabStripMaker = std::function<std::unique_ptr<TabStrip>(std::string_view dock_area_id)>;

// One step of the mouse wheel as the editor reports it.
struct WheelStep {
  double amount = 0;   // positive: away from the user
  int buttons = 0;     // the mouse buttons held
  int qualifiers = 0;  // the keyboard qualifiers held
  std::string window;  // the window the step came to
};

// The editor context's event manager, for the editor's own input events.
class EditorEvents {
 public:
  using WheelHandler = std::function<void(const WheelStep&)>;
  virtual ~EditorEvents() = default;
  // Registers a handler of the mouse wheel; the answer withdraws it.
  virtual std::uint64_t add_wheel_handler(WheelHandler handler) = 0;
  virtual void remove_wheel_handler(std::uint64_t id) = 0;
};

class EditorHost {
 public:
  virtual ~EditorHost() = default;
  virtual ClassRegistry& class_registry() = 0;
  // The root lookup of views: the id of the root control of the view that
  // holds the control `control_id`; nothing when the editor knows none.
  virtual std::optional<std::string> root_of(std::string_view control_id) const = 0;
  virtual UndoRedoManager& undo_redo() = 0;
  // The root control of a dock area, or nothing.
  virtual std::optional<std::string> dock_area_root(std::string_view dock_area_id) = 0;
  // The component library hands the editor the maker of its tab strips
  // (an empty maker takes it back); the editor makes one strip per dock
  // area with it.
  virtual void provide_tab_strips(TabStripMaker maker) = 0;
  // The folder of the map open in the editor, as its main window reports
  // it; nothing while no map is open.
  virtual std::optional<std::string> map_folder() const = 0;
  // The editor context's event manager.
  virtual EditorEvents& event_manager() = 0;
  // The editor's code of the left mouse button (control events report
  // the same code).
  virtual int left_button() const = 0;
  // The editor's main window, as its context gives it to scripts: a drag
  // moves the window with the mouse from its begin to its end.
  virtual void begin_main_window_drag() = 0;
  virtual void end_main_window_drag() = 0;
};

}  // namespace host
