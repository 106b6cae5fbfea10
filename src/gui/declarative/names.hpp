// Name rules of declarative components that scripts never see as code:
// which keys of a component template are prop names, and the names of
// prop change events.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gui::declarative {

// A prop name: one or more ASCII letters, digits and "_".
bool is_plain_name(std::string_view key);

// Whether a template key is skipped by instance creation ("__" first).
bool is_private_key(std::string_view key);

// "on_prop_change_" followed by each key of the path joined by "_".
std::string change_event_name(const std::vector<std::string>& path);

// The keys joined by ".".
std::string path_text(const std::vector<std::string>& path);

// The parent of each template of a flat template list (its entries taken in
// pairs: a template, then its parent's position counted in templates, 0 for
// none), checked: a position outside the list or the template's own is
// refused with an error text. Returns the parents, one
// per template, or the error.
struct FlatParents {
  std::vector<long long> parents;
  std::string error;
};
FlatParents flat_parents(const std::vector<long long>& positions);

}  // namespace gui::declarative
