// A game session for tests and the runner: answers from fields the test
// sets, and a record of every command the framework gave.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/game_session.hpp"

namespace host {

class RecordingGame final : public GameSession {
 public:
  struct Chat {
    std::string text;
    int channel = 0;
  };
  // One unit search: "circle", "line" or "sector", its measures in the
  // order they were given, and the tag.
  struct Search {
    std::string shape;
    std::vector<double> measures;
    std::string tag;
  };

  std::vector<HotKeyGroup> hot_keys() const override {
    ++hot_key_reads;
    return hot_key_groups;
  }
  void send_chat(std::string_view text, int channel) override {
    chats.push_back({std::string(text), channel});
  }
  std::int64_t show_time() const override { return shown_time; }
  bool set_game_scene(const std::vector<std::string>& values) override {
    scene_changes.push_back(values);
    return scene_change_result;
  }
  void lock_camera_move(bool locked) override { camera_locks.push_back(locked); }
  WorldXYZ cursor_ground() const override { return cursor; }
  void touch_unit(std::int64_t unit_id) override { touched.push_back(unit_id); }
  void camera_focus(std::int64_t unit_id) override { focused.push_back(unit_id); }
  std::vector<std::int64_t> circle_units(double x, double y, double radius,
                                         std::string_view tag) override;
  std::vector<std::int64_t> line_units(double x, double y, double length, double width,
                                       double facing_x, double facing_y,
                                       std::string_view tag) override;
  std::vector<std::int64_t> sector_units(double x, double y, double radius, double degree,
                                         double facing_x, double facing_y,
                                         std::string_view tag) override;

  // What the host answers.
  std::vector<HotKeyGroup> hot_key_groups;
  std::int64_t shown_time = 0;
  bool scene_change_result = true;
  WorldXYZ cursor;
  std::map<std::string, std::vector<std::int64_t>, std::less<>> units_by_tag;

  // What the framework asked.
  mutable int hot_key_reads = 0;
  std::vector<Chat> chats;
  std::vector<std::vector<std::string>> scene_changes;
  std::vector<bool> camera_locks;
  std::vector<std::int64_t> touched;
  std::vector<std::int64_t> focused;
  std::vector<Search> searches;

 private:
  std::vector<std::int64_t> search(std::string shape, std::vector<double> measures,
                                   std::string_view tag);
};

}  // namespace host
