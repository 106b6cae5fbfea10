#pragma once
#include "lua/api.hpp"
namespace framework {
// Module "base.json": sets base.json to {decode = reader, encode = writer}.
int open_json(lua_State* L);
// Module "Res/script/common/base/json_load": returns the reader.
int open_json_load(lua_State* L);
// Module "Res/script/common/base/json_save": returns the writer.
int open_json_save(lua_State* L);
// Module "cjson": the general JSON package that scripts may load.
int open_cjson(lua_State* L);
}  // namespace framework
