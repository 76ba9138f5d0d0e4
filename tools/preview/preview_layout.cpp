// Item parsing and placement rules of dd_preview.
#include "tools/preview/preview_layout.h"

#include <fstream>
#include <sstream>
#include <string_view>

namespace preview {

namespace {

// Turns item text into Items and holds the table of how each kind stands on the map. ParseItem
// leaves an item unplaced when it has no '@', while ParseLayoutFile gives a cell to each item it
// adds. AutoPlace fills in the cells still missing, so it belongs after parsing. PlacementFor is a
// separate lookup: the parsers leave y unset rather than apply it, which keeps "no height given"
// distinct from an explicit 0.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Heights the map gives the floating and swimming kinds; everything else
// stands on the tile top (y = 0).
struct Rule {
  std::string_view prefix;
  Placement placement;
};

// Searched from the top, first match wins, so a longer prefix must stand above a shorter one that
// it begins with.
const Rule kRules[] = {
    {"Floors/grass_", {0.0f, true, false, false, {1, 1, 1}}},
    {"Floors/tree_", {0.0f, false, false, false, {0.86f, 1.0f, 0.86f}}},
    {"Floors/log", {-0.4f, false, true, false, {1, 1, 1}}},
    {"Floors/lotus_leaf", {0.05f, false, true, false, {1, 1, 1}}},
    {"Floors/key", {0.5f, false, false, false, {1, 1, 1}}},
    {"Floors/Booster", {0.5f, false, false, false, {1, 1, 1}}},
    {"Floors/gold_coin", {0.5f, false, false, false, {1, 1, 1}}},
    {"Floors/castle_arrow", {0.5f, false, false, false, {1, 1, 1}}},
    {"Floors/bullet_", {0.5f, false, false, false, {1, 1, 1}}},
    {"Floors/bee", {0.5f, false, false, false, {1, 1, 1}}},
    {"Floors/cloud_", {3.0f, false, false, false, {1, 1, 1}}},
    {"Floors/sea", {0.0f, false, true, false, {1, 1, 1}}},
    {"Cubes/", {0.5f, false, false, false, {1, 1, 1}}},
    {"Effects/", {0.5f, false, false, false, {1, 1, 1}}},
    {"hole", {0.0f, false, true, true, {1, 1, 1}}},
};

bool ParseInt(std::string_view text, int& out) {
  try {
    size_t used = 0;
    // stoi stops at the first character it can't use, so "12abc" gives used = 2 of 5 and is
    // refused. Empty or out-of-range text throws and ends in the catch. out may already be written
    // when the result is false.
    out = std::stoi(std::string(text), &used);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

bool ParseFloat(std::string_view text, float& out) {
  try {
    size_t used = 0;
    out = std::stof(std::string(text), &used);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

}  // namespace

Placement PlacementFor(const std::string& path) {
  for (const Rule& rule : kRules)
    if (StartsWith(path, rule.prefix)) return rule.placement;
  // No rule matched: the default stands on the tile top, keeps its ground and is not scaled.
  return {};
}

bool ParseItem(const std::string& text, Item& out, std::string& error) {
  out = Item();
  std::string_view rest = text;
  if (StartsWith(rest, "model:")) {
    out.isModel = true;
    rest.remove_prefix(6);
  }
  const size_t at = rest.find('@');
  out.path = std::string(rest.substr(0, at));
  if (out.path.empty()) {
    error = "empty path in \"" + text + "\"";
    return false;
  }
  if (at == std::string_view::npos) return true;
  std::vector<std::string_view> parts;
  std::string_view cell = rest.substr(at + 1);
  for (size_t start = 0;;) {
    const size_t comma = cell.find(',', start);
    // On the last part comma is npos; the huge count is clamped to the end of the text. "2,1,"
    // yields a third, empty part, which ParseFloat refuses.
    parts.push_back(cell.substr(start, comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  float y = 0;
  if (parts.size() < 2 || parts.size() > 3 || !ParseInt(parts[0], out.x) || !ParseInt(parts[1], out.z) ||
      (parts.size() == 3 && !ParseFloat(parts[2], y))) {
    error = "expected path@x,z[,y] in \"" + text + "\"";
    return false;
  }
  if (parts.size() == 3) out.y = y;
  out.placed = true;
  return true;
}

bool ParseLayoutFile(const std::string& file, std::vector<Item>& out, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot open layout " + file;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Cut before splitting, so a comment may follow an item. The line number has already been
    // counted, so blank and comment lines keep error positions right.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    Item item;
    float y = 0, scaleY = 1;
    if (w.size() < 3 || !ParseInt(w[0], item.x) || !ParseInt(w[1], item.z) ||
        (w.size() > 3 && w[3] != "-" && !ParseFloat(w[3], y)) || (w.size() > 4 && !ParseFloat(w[4], item.yaw)) ||
        (w.size() > 5 && !ParseFloat(w[5], scaleY))) {
      error = file + ":" + std::to_string(number) + ": expected \"x z path [y|-] [yaw] [scaleY]\"";
      return false;
    }
    item.path = w[2];
    if (StartsWith(item.path, "model:")) {
      item.isModel = true;
      item.path.erase(0, 6);
    }
    // "-" holds the column so that yaw can follow while y stays unset.
    if (w.size() > 3 && w[3] != "-") item.y = y;
    item.scale.y = scaleY;
    item.placed = true;
    out.push_back(item);
  }
  return true;
}

void AutoPlace(std::vector<Item>& items, int columns, int spacing) {
  // Guards the modulo and division below against zero.
  if (columns < 1) columns = 1;
  if (spacing < 1) spacing = 1;
  int index = 0;
  for (Item& item : items) {
    if (item.placed) continue;
    item.x = (index % columns) * spacing;
    // With 3 columns and spacing 2, index 4 lands at x = 2, z = -2. Items already placed use up no
    // index.
    item.z = -(index / columns) * spacing;
    item.placed = true;
    ++index;
  }
}

}  // namespace preview
