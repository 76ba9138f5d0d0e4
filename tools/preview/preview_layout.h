// PreviewLayout: what dd_preview puts where. Items come from the command line
// ("Floors/tree_01", "Cubes/cat@2,1", "model:Floors/grass_03@0,0") or from a
// layout file (one "x z path [y] [yaw] [scaleY]" per line), and each is placed
// the way the map would place it: cubes and floating pick-ups half a cell up,
// logs and lotus leaves on water with no ground below, trees scaled as the map
// scales them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace preview {

struct Item {
  std::string path;      // template path, or a model path when `isModel`
  bool isModel = false;  // "model:" prefix: draw the model alone
  bool placed = false;   // cell given explicitly
  int x = 0, z = 0;      // cell
  std::optional<float> y;  // height; the kind's usual height when unset
  float yaw = 0;         // degrees about up
  engine::Vec3 scale{1, 1, 1};
};

// How the map places a kind of item (chosen by path prefix).
struct Placement {
  float y = 0;             // height of the item's origin
  bool replacesGround = false;  // a ground tile itself: no default grass under it
  bool onWater = false;    // the cell has no ground (sea shows through)
  bool isHole = false;     // nothing to build at all
  engine::Vec3 scale{1, 1, 1};
};

Placement PlacementFor(const std::string& path);

// "path[@x,z[,y]]" with an optional "model:" prefix; false on a malformed cell.
bool ParseItem(const std::string& text, Item& out, std::string& error);
// Lines "x z path [y] [yaw] [scaleY]"; '#' starts a comment. False with the
// line number in `error` on a bad line.
bool ParseLayoutFile(const std::string& file, std::vector<Item>& out, std::string& error);

// Gives every unplaced item a cell in reading order as the camera sees it:
// rows of `columns` running East, `spacing` cells apart, the first row at
// z = 0 and later rows further South.
void AutoPlace(std::vector<Item>& items, int columns, int spacing);

}  // namespace preview
