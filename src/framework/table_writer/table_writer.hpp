// The table-text writer: a record as the text of a table constructor that
// reads back to the same record, keys sorted by their written form, values
// in the script language's exact literal forms.
//
//   {
//   	[1] = "one",
//   	inner = {
//   		x = 0x1.8p+0,
//   	},
//   }
#pragma once

#include <string>
#include <string_view>

#include "lua/api.hpp"

namespace framework::table_text {

// The text of the value at `index`. Throws lua::Error with the writer's
// messages: "必须是表", "不能循环引用", "必须使用字符串或整数作为键",
// "不支持的值类型[<kind>]".
std::string write(lua_State* L, int index);

// The literal forms, as string.format's "%q" writes them.
void append_quoted(std::string& out, std::string_view text);
void append_quoted(std::string& out, lua_Integer value);
void append_quoted(std::string& out, lua_Number value);

// A text key that may stand bare before " = ": a name that is no reserved
// word.
bool is_bare_key(std::string_view key);

}  // namespace framework::table_text
