// The select family in the headless host: the box's colours by state, the
// floating list's rows, colours and rectangle, and opening, picking and
// closing by pointer through the input injector.
#include <string>

#include "controls/library_test_state.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// A page over the whole screen (1280 x 720) holding a select of 200 x 30
// at (x, y); `heard` lists the on_change payloads; `outer` is the page's
// bind, with the select's props bound under their own names.
constexpr const char* kSelect = R"(
  Button = require 'Res/appui/ui/script/components/select/select_button'
  Select = require 'Res/appui/ui/script/components/select/select'
  Multi = require 'Res/appui/ui/script/components/select/multi_select'
  heard = {}
  function make(kind, args, x, y)
    args.layout = args.layout or {width = 200, height = 30, position = {x or 100, y or 100}}
    args.on_change = function(e) heard[#heard + 1] = e end
    args.bind = {index = 'index', options = 'options', disabled = 'disabled', style = 'style',
                 open = 'open', options_width = 'options_width', text = 'text'}
    page, outer = ui.create(ui.panel{layout = {grow_width = 1, grow_height = 1}, kind(args)})
    box = page.child[1]
    tick()
  end
  function top(c) while c.parent do c = c.parent end return c end
  function list() local s = find(top(page), 'options_scroll') return s and s.parent end
  function said()
    local out = {}
    for _, e in ipairs(heard) do
      local parts = {}
      for _, k in ipairs{'index', 'text', 'value', 'by_ui', 'checked'} do
        if e[k] ~= nil then parts[#parts + 1] = k .. '=' .. tostring(e[k]) end
      end
      if e.ui ~= nil then parts[#parts + 1] = e.ui == box and 'ui' or 'other ui' end
      out[#out + 1] = table.concat(parts, ' ')
    end
    heard = {}
    return table.concat(out, '; ')
  end
)";

struct SelectState : LibraryState {
  SelectState() { run(kSelect); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) driver->frame(16);
  }
  std::string id(const std::string& control) { return eval("tostring((" + control + ").id)"); }
  host::Rect rect(const std::string& control) { return controls.rect(id(control)).value_or(host::Rect{}); }

  host::InputInjector input{*state, controls, stand_ins.screen};
};

}  // namespace
