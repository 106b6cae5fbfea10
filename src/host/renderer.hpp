// The host's renderer: the graphics processor's name, the render settings
// the framework chooses for it, and the reload of the shader cache and the
// resource packs (after an update replaced them on disk).
#pragma once

#include <string>

namespace host {

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual std::string renderer_name() const = 0;
  virtual void set_render_quality(int quality) = 0;
  virtual int render_quality() const = 0;
  // Not every host can lock the frame rate.
  virtual bool offers_frame_rate_lock() const = 0;
  virtual void set_frame_rate_lock(bool on) = 0;
  // Loads the shader cache and the resource packs again.
  virtual void reload_shaders_and_packs() = 0;
};

}  // namespace host
