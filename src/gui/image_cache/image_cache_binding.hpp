// Module "Res/script/common/base/ui/image_cache": a control's `image` may
// name a web address; the picture is downloaded once per URL (through the
// file service's download) into the folder "imagecache", which the host
// searches for images, and the control is given the local file name.
// `get` downloads a URL for a caller and answers with the saved path.
#pragma once

#include "lua/api.hpp"

namespace framework {

int open_image_cache(lua_State* L);

namespace image_cache {
// Whether the property name at `property` and the value at `value` name an
// image to download.
bool is_image_url(lua_State* L, int property, int value);
// Makes the control show the picture of the URL at `url` for the property
// at `property`, setting it through the host's property setter.
void run(lua_State* L, int control, int property, int url);
// A plain value was bound to the property: a download still under way for
// it no longer replaces what the control shows.
void forget(lua_State* L, int control, int property);
}  // namespace image_cache

}  // namespace framework
