// The editor's property panel as the stand-in reads it: what the editor
// metadata a control record carries (`__metadata`) asks of the panel, read
// raw the way the editor host reads it. Entries that are not what the panel
// understands are passed over.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lua/api.hpp"

namespace host {

struct PropertyPanel {
  // A built-in property's path and how the panel treats it ("hide").
  std::map<std::string, std::string> builtin;
  struct Field {
    std::string prop;
    // The field's settings (`category`, `text`, `type`, ...), each as text.
    std::map<std::string, std::string> settings;
    // A "select" field's choices in order: (text, value).
    std::vector<std::pair<std::string, std::string>> options;
  };
  // The editable props, in the metadata's order.
  std::vector<Field> fields;
};

// Reads the metadata of the control record at `control`; `self_key` is
// the index of the metadata's `kSelf` marker. A control without metadata
// gives an empty panel.
PropertyPanel read_property_panel(lua_State* L, int control, int self_key);

}  // namespace host
