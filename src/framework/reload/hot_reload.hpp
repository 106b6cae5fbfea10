// What hot reload keeps per state: the modules loaded through `include`, in
// the order of their first inclusion, and the slots of the handlers told
// before and after a reload. Handler functions themselves stay in Lua.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

class HotReload {
 public:
  struct Module {
    std::string name;    // as the includer passed it
    std::string unique;  // the loader's key in its table of loaded modules
  };
  enum class Kind { start, finish };

  // Records a module once, by its unique name; true when it was new.
  bool record(std::string_view name, std::string_view unique);
  const std::vector<Module>& modules() const { return modules_; }
  // Hands over the record list and begins a new, empty one.
  std::vector<Module> take();

  // The 0-based slot of `name` in the list of `kind`, made at the end of
  // that list the first time the name is given for it.
  size_t slot(Kind kind, std::string_view name);
  size_t slots(Kind kind) const { return names(kind).size(); }

  bool reloading = false;

 private:
  std::vector<std::string>& names(Kind kind) { return kind == Kind::start ? start_ : finish_; }
  const std::vector<std::string>& names(Kind kind) const {
    return kind == Kind::start ? start_ : finish_;
  }

  std::vector<Module> modules_;
  std::set<std::string, std::less<>> recorded_;
  std::vector<std::string> start_;
  std::vector<std::string> finish_;
};

}  // namespace framework
