#include "host/headless/stand_ins.hpp"

namespace host {

// Throws std::bad_cast when the state's controls are not a headless tree.
HeadlessControls& controls_of(const ScriptState& state) {
  return dynamic_cast<HeadlessControls&>(state.controls());
}

}  // namespace host
