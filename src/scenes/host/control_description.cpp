/*
 * Turns JSON text into host values and control records in two passes: a depth-bounded parse of the
 * whole text, then a recursive walk that copies the tree into host types. Both public functions go
 * through `parse`, so a text that is malformed or too deep fails before any record is made. Errors
 * of syntax, depth and shape all leave as std::runtime_error.
 */
#include "scenes/host/control_description.hpp"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

namespace scenes {

namespace {

using nlohmann::json;

json parse(std::string_view text) {
  // The callback sees each value's depth before it is read, so a deep text
  // stops before the reader goes deeper.
  json::parser_callback_t bounded = [](int depth, json::parse_event_t, json&) {
    // Not a json::exception, so it passes the catch below with its own message.
    if (depth > kMaxDescriptionDepth) throw std::runtime_error("the description nests too deep");
    return true;
  };
  try {
    return json::parse(text.begin(), text.end(), bounded);
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("the description is no JSON text: ") + e.what());
  }
}

// Depth is bounded by the parse, so this recursion is too.
host::ControlValue value_of(const json& v) {
  switch (v.type()) {
    case json::value_t::boolean:
      return v.get<bool>();
    case json::value_t::number_integer:
      return v.get<std::int64_t>();
    case json::value_t::number_unsigned:
      // The parser reads a plain 5 as unsigned, so ordinary counts come through here as integers.
      // Above INT64_MAX the value becomes a double and may be rounded.
      if (v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) return v.get<std::int64_t>();
      return v.get<double>();
    case json::value_t::number_float:
      return v.get<double>();
    case json::value_t::string:
      return v.get<std::string>();
    case json::value_t::object: {
      auto table = std::make_shared<host::ControlTable>();
      for (const auto& [key, item] : v.items()) table->fields[key] = value_of(item);
      return table;
    }
    case json::value_t::array: {
      auto table = std::make_shared<host::ControlTable>();
      for (const auto& item : v) table->list.push_back(value_of(item));
      return table;
    }
    // A JSON null ends up here and stays in its table as an empty value.
    default:
      return std::monostate{};
  }
}

void add_records(const json& node, const std::string& parent, std::vector<host::ControlRecord>& out) {
  if (!node.is_object()) throw std::runtime_error("a control description must be a JSON object");
  const auto id = node.find("id");
  if (id == node.end() || !id->is_string()) throw std::runtime_error("a control description needs a text id");
  host::ControlRecord record;
  record.id = id->get<std::string>();
  record.parent = parent;
  const auto type = node.find("type");
  // A missing type, or one that is no text, falls back to "panel".
  record.type = type != node.end() && type->is_string() ? type->get<std::string>() : "panel";
  for (const auto& [key, item] : node.items()) {
    if (key == "id" || key == "type" || key == "children") continue;
    record.properties[key] = value_of(item);
  }
  // Copied before the move below empties the record, since the children need it as their parent.
  const std::string own = record.id;
  // Added before its children, so a parent always precedes them in the list.
  out.push_back(std::move(record));
  const auto children = node.find("children");
  if (children != node.end() && children->is_array()) {
    for (const auto& child : *children) add_records(child, own, out);
  }
}

}  // namespace

std::vector<host::ControlRecord> control_records(std::string_view text, const std::string& parent) {
  std::vector<host::ControlRecord> records;
  add_records(parse(text), parent, records);
  return records;
}

host::ControlValue control_value(std::string_view text) { return value_of(parse(text)); }

}  // namespace scenes
