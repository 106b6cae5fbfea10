// The desktop editor host, present only in editor states.
#pragma once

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

class EditorHost {
 public:
  virtual ~EditorHost() = default;
  virtual ClassRegistry& class_registry() = 0;
  // The folder of the map open in the editor, as its main window reports
  // it; nothing while no map is open.
  virtual std::optional<std::string> map_folder() const = 0;
};

}  // namespace host
