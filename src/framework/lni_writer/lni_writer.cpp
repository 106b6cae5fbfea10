#include "framework/lni_writer/lni_writer.hpp"

#include "framework/text/record_path.hpp"
#include "framework/text/restoring_top.hpp"
#include "framework/text/text_forms.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::lni {

namespace {

class Writer {
 public:
  explicit Writer(lua_State* L) : L_(L) {}

  std::string take() { return std::move(out_); }

  void root(int index) { entries(index, false); }

 private:
  // Texts in single quotes, anything else in its plain text form.
  void scalar(int index) {
    switch (lua_type(L_, index)) {
      case LUA_TSTRING:
        out_.push_back('\'');
        text::append_escaped(out_, lua::to_view(L_, index), '\'');
        out_.push_back('\'');
        break;
      case LUA_TNUMBER:
        if (lua_isinteger(L_, index)) {
          text::append_integer(out_, lua_tointeger(L_, index));
        } else {
          char buffer[text::kNumberTextSize];
          out_.append(text::real_text(lua_tonumber(L_, index), buffer));
        }
        break;
      case LUA_TBOOLEAN:
        out_.append(lua_toboolean(L_, index) ? "true" : "false");
        break;
      default:
        out_.append(lua::to_text(L_, index));
        break;
    }
  }

  void entries(int index, bool nested) {
    switch (path_.enter(lua_topointer(L_, index))) {
      case text::RecordPath::Entry::entered: break;
      case text::RecordPath::Entry::contains_itself: throw lua::Error("不能循环引用");
      case text::RecordPath::Entry::too_deep:
        throw lua::Error("lni: records nested deeper than " +
                         std::to_string(text::kMaxNesting) + " levels");
    }
    if (!lua_checkstack(L_, 4)) throw lua::Error("lni: records nested too deeply");
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      const int value = lua_gettop(L_);
      out_.push_back('\n');
      scalar(value - 1);
      if (lua_type(L_, value) == LUA_TTABLE) {
        out_.append("={");
        entries(value, true);
        out_.append("\n}");
      } else {
        out_.push_back('=');
        scalar(value);
      }
      if (nested) out_.push_back(',');
      lua_pop(L_, 1);
    }
    path_.leave();
  }

  lua_State* L_;
  std::string out_ = "[root]";
  text::RecordPath path_;
};

}  // namespace

std::string write(lua_State* L, int index) {
  index = lua_absindex(L, index);
  luaL_checktype(L, index, LUA_TTABLE);
  return text::restoring_top(L, [&] {
    Writer writer(L);
    writer.root(index);
    return writer.take();
  });
}

}  // namespace framework::lni
