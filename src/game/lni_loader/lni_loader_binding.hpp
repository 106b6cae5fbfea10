// Module "lni_loader" (also "Res/script/common/preload/lni_loader"): the
// LNI table loader, stored by the start-up as `lni` of the game facade.
#pragma once

#include <string_view>

#include "lua/api.hpp"

namespace game {

int open_lni_loader(lua_State* L);

namespace lni_loader {
// format(text, unit, kv1, kv2) -> text: the loader's `format`, for the
// modules that format texts.
int format(lua_State* L);
// normalize(record) -> the per-level record.
int normalize(lua_State* L);
// Gives unit type ids to the unit records of the records table at `index`.
void give_unit_type_ids(lua_State* L, int index);

// Instructions one embedded formula or expression of a text may run.
inline constexpr int kFormulaInstructions = 1000000;
// Loads `chunk` as script text only, never as precompiled code; the status
// of the load, with the function or the message on top.
int load_text(lua_State* L, std::string_view chunk, const char* name);
enum class Run { ok, failed, too_long };
// Calls the function below the `nargs` values on top in a thread of its
// own, stopped after kFormulaInstructions instructions, counted together
// with every limited run it starts from native code. ok: its first
// result (nil for none) replaces the function and its arguments; failed:
// the error value replaces them; too_long: they are removed.
Run run_limited(lua_State* L, int nargs);
}  // namespace lni_loader

}  // namespace game
