/*
 * Turns formula text into the source of a script chunk and collects the formulas of a `computed`
 * text into a map. Quoted names are replaced before bracketed lists, so a name may stand inside a
 * list. The text is only rewritten, not loaded or run, so a malformed formula shows up when the
 * chunk is loaded. No state is kept between calls.
 */
#include "game/lni_loader/formula.hpp"

#include <cstdio>
#include <unordered_map>

namespace game::formula {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A script text literal of `text` whose every byte is a decimal escape, so
// that no later rewriting step sees its quotes, brackets or commas.
std::string escaped_literal(std::string_view text) {
  std::string out = "\"";
  // Read as unsigned, a byte above 127 gives 128 to 255 and not a negative number.
  for (const unsigned char c : text) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\%03u", static_cast<unsigned>(c));
    out += buffer;
  }
  out += '"';
  return out;
}

// For max_level 5, "10, 50" becomes a line from 10 to 50 over _l: level 3 has _l = 0.5 and gives
// 30.
std::string level_list(std::string_view inner, std::int64_t max_level) {
  std::vector<std::string_view> pieces;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t comma = inner.find(',', pos);
    const std::string_view piece =
        inner.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    if (!piece.empty()) pieces.push_back(piece);
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  if (pieces.empty()) return "[" + std::string(inner) + "]";
  if (pieces.size() == 1) return "(" + std::string(pieces.front()) + ")";
  // One piece per level is a plain lookup by level. Two levels need no lookup, as _l is then 0 or
  // 1 and the line below hits both ends.
  if (max_level >= 3 && pieces.size() == static_cast<std::size_t>(max_level)) {
    std::string out = "({";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) out += ", ";
      out += "(" + std::string(pieces[i]) + ")";
    }
    return out + "})[__level]";
  }
  // Pieces between the first and the last are dropped: "1, 5, 9" for 5 levels runs straight from 1
  // to 9.
  const std::string first = "(" + std::string(pieces.front()) + ")";
  const std::string last = "(" + std::string(pieces.back()) + ")";
  return "(" + first + " + (" + last + " - " + first + ") * _l)";
}

}  // namespace

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::string compile_formula(std::string_view formula, std::int64_t max_level) {
  const std::string with_names = replace_runs(formula, "'", '\'', [](std::string_view name) {
    return std::optional<std::string>("_u:get(" + escaped_literal(name) + ")");
  });
  const std::string with_lists = replace_runs(with_names, "[", ']', [&](std::string_view inner) {
    return std::optional<std::string>(level_list(inner, max_level));
  });
  std::string chunk = "local __level, _u = ...\n";
  if (max_level > 1) {
    chunk += "local _l = (__level - 1) / (" + std::to_string(max_level - 1) + ")\n";
  } else {
    chunk += "local _l = 0\n";
  }
  // The line break keeps a trailing "--" comment in the formula from swallowing the closing
  // parenthesis.
  chunk += "return (" + with_lists + "\n)";
  return chunk;
}

std::vector<std::pair<std::string, std::string>> compile_computed(std::string_view text,
                                                                  std::int64_t max_level) {
  std::vector<std::pair<std::string, std::string>> map;
  std::unordered_map<std::string, std::size_t> position;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t eol = text.find('\n', pos);
    const std::string_view line =
        trim(text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos));
    pos = eol == std::string_view::npos ? text.size() + 1 : eol + 1;
    // Only the first "=" splits, so the formula itself may hold "==".
    const std::size_t equals = line.find('=');
    if (line.empty() || equals == std::string_view::npos) continue;
    const std::string field(trim(line.substr(0, equals)));
    std::string compiled = compile_formula(line.substr(equals + 1), max_level);
    // Positions are indexes, which stay valid while the vector grows.
    if (auto found = position.find(field); found != position.end()) {
      map[found->second].second = std::move(compiled);
    } else {
      position.emplace(field, map.size());
      map.emplace_back(field, std::move(compiled));
    }
  }
  return map;
}

std::string real_text(double value) {
  // The longest finite double takes 314 characters here: a sign, 309 digits, the point and 3
  // decimals.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace game::formula
