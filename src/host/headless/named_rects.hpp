// The rectangles by name of a headless process: each state's headless
// control tree answers with the laid-out rectangle of its first control of
// that name. Tests script the answer for a name in place of the tree's
// (a rectangle, or none yet) and read the names asked for.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/named_rects.hpp"

namespace host {

class HeadlessNamedRects final : public NamedRects {
 public:
  std::optional<Rect> rect_by_name(ScriptState& from, std::string_view name) override;

  // ---- scripting ---------------------------------------------------------
  // Later questions for `name` answer with `rect` (nullopt: none yet).
  void script(std::string name, std::optional<Rect> rect) { scripted_[std::move(name)] = rect; }
  // The tree answers for `name` again.
  void unscript(std::string_view name);

  // ---- what crossed ------------------------------------------------------
  const std::vector<std::string>& asked() const { return asked_; }

 private:
  std::map<std::string, std::optional<Rect>, std::less<>> scripted_;
  std::vector<std::string> asked_;
};

}  // namespace host
