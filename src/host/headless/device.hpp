// In-memory stand-ins for the host's renderer and localisation: they keep what they were told, for tests to read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/localization.hpp"
#include "host/renderer.hpp"

namespace host {

class MemoryRenderer final : public Renderer {
 public:
  std::string renderer_name() const override { return name; }
  void set_render_quality(int value) override { quality = value; }
  int render_quality() const override { return quality.value_or(0); }
  bool offers_frame_rate_lock() const override { return offers_lock; }
  void set_frame_rate_lock(bool on) override { frame_rate_locked = on; }
  void reload_shaders_and_packs() override { ++reloads; }

  std::string name;
  bool offers_lock = true;
  std::optional<int> quality;  // none until the framework sets one
  bool frame_rate_locked = false;
  int reloads = 0;  // reloads of the shader cache and the resource packs
};

class MemoryLocalization final : public Localization {
 public:
  void set_language(std::string_view language) override { languages.emplace_back(language); }

  std::vector<std::string> languages;  // every setting, in order
};

}  // namespace host
