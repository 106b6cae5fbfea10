/*
 * Records every question, then looks among the scripted answers before asking the control tree of
 * the calling state.
 */
#include "host/headless/named_rects.hpp"

#include "host/headless/control_tree.hpp"
#include "host/script_state.hpp"

namespace host {

std::optional<Rect> HeadlessNamedRects::rect_by_name(ScriptState& from, std::string_view name) {
  asked_.emplace_back(name);
  // A scripted nullopt ends the search here too, so the tree is not asked.
  if (const auto it = scripted_.find(name); it != scripted_.end()) return it->second;
  auto* tree = dynamic_cast<HeadlessControls*>(&from.controls());
  if (!tree) return std::nullopt;
  const std::string id = tree->named(name);
  if (id.empty()) return std::nullopt;
  return tree->rect(id);
}

void HeadlessNamedRects::unscript(std::string_view name) {
  if (const auto it = scripted_.find(name); it != scripted_.end()) scripted_.erase(it);
}

}  // namespace host
