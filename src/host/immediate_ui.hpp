// The host's immediate-mode UI: in every frame a tool describes views and
// elements in order (open, give props, read state, close), and the host
// keeps the described elements alive from frame to frame as controls under
// the view's root control, lays them out, and reports what the mouse, the
// focus and the typed text did to each of them.
//
// Elements and views are told apart from frame to frame by where they are
// described: the parent (view or element), the type, the name, and the
// place among the siblings of that type and name described before them in
// the same frame. Each gets a key, never reused in the state, under which
// the state keeps its data table; an element or a view not described in a
// frame goes at the start of the next, and its key is handed back through
// `take_removed`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "host/controls.hpp"

namespace host {

// An element's or a view's name: none, a text or a whole number.
using ImmediateName = std::variant<std::monostate, std::string, std::int64_t>;

// The key of an element or a view; 0 names none.
using ImmediateKey = std::uint64_t;

// What happened to the current element this frame; an absent field means
// nothing happened. Buttons are the mouse button numbers of the reports.
struct ElementState {
  std::string id;  // the element's control id
  std::optional<int> on_drag_begin, on_drag_end, drag;
  ImmediateKey drop_hover = 0;  // the dragged element over this one
  ImmediateKey on_drop = 0;     // the dragged element released over this one
  bool hover = false, on_mouse_enter = false, on_mouse_leave = false;
  bool focus = false, on_focus = false, on_focus_lose = false;
  std::optional<int> press, on_mouse_down, on_click, on_double_click;
  std::optional<std::string> on_input, input_text;
  using Range = std::pair<double, double>;  // begin, end
  std::optional<Range> on_scroll, scroll_range;
};

// What happened to any element of the current view this frame.
struct ViewState {
  ImmediateKey on_drag_begin = 0, on_drag_end = 0, drag = 0;  // the dragged element
  ImmediateKey drop_hover = 0, on_drop = 0;                   // the element dropped on
  bool hover = false, focus = false;
  std::optional<int> press, on_mouse_down, on_click, on_double_click;
};

// Opening an element: whether it is drawn this frame, and whether it was
// made just now (its initial props are due).
struct Opened {
  bool drawn = false;
  bool made = false;
};

class ImmediateUi {
 public:
  virtual ~ImmediateUi() = default;

  // Opens a view under the retained control `root`; false (and nothing
  // opened) when that control does not exist.
  virtual bool begin_view(std::string_view root, const ImmediateName& name) = 0;
  // Closes the current view; nothing when the innermost open thing is not
  // a view.
  virtual void end_view() = 0;
  // Opens an element of `type` inside the current view or element; not
  // drawn (and nothing opened) outside any view.
  virtual Opened begin_element(std::string_view type, const ImmediateName& name) = 0;
  // Closes the current element; nothing when the innermost open thing is
  // not an element.
  virtual void end_element() = 0;
  // A wrapper element, which may host a retained control: its control
  // takes the retained control `held` as its content when it is closed.
  virtual Opened begin_wrapper(const ImmediateName& name) = 0;
  virtual void end_wrapper(std::string_view held) = 0;

  // Gives the current element these props (merged over what it was given
  // before, key by key); nothing outside an element.
  virtual void props(const ControlFields& props) = 0;

  // The current element's and view's keys (0 for none).
  virtual ImmediateKey current_element() const = 0;
  virtual ImmediateKey current_view() const = 0;
  virtual ElementState state() = 0;
  virtual ViewState view_state() = 0;

  // A control's rectangle on the screen as last laid out.
  virtual std::optional<Rect> rect(std::string_view id) = 0;

  // The keys of the elements and views removed since the last call.
  virtual std::vector<ImmediateKey> take_removed() = 0;
};

}  // namespace host
