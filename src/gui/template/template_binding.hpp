// The built-in control types on `ui`: module "base.template" (also
// "Res/script/common/base/template/init") registers every type through its
// module "Res/script/common/base/template/<type>", which gives the type's
// create function.
#pragma once

#include "host/module_registry.hpp"
#include "lua/api.hpp"

namespace framework {

int open_templates(lua_State* L);
int open_template_type(lua_State* L);
// Registers the modules above.
void register_template_modules(host::ModuleRegistry& registry);

}  // namespace framework
