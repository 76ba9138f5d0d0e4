/*
 * Two fixed tables describe the cube characters: a catalog pairing each id with its text keys and
 * skill, and a list of voice clip paths. Both are built on first call and then handed out as const
 * references. Lookups scan from the front and compare ids exactly, so case matters and the first
 * match would win. The voice list also has ids that the catalog lacks, such as "box" and "gou02",
 * so having a voice path does not prove that Find will succeed.
 */
#include "game/cubes/cube_spec.h"

namespace dapple {

const char* CubeSkillName(CubeSkill skill) {
  // Indexed by the enum's number, so the order must follow CubeSkill: Ghost = 4 picks names[4]. A
  // skill inserted in the enum needs its name at the same position.
  static const char* names[] = {"None",        "TimeWarp",      "FrogToGold",     "PlantTrees",   "Ghost",
                                "Twins",       "Quantum",       "NailStomper",    "BeeStomper",   "TreeStomper",
                                "Shooter",     "GoldCollector", "Herbivore",      "DyingScream",  "FastMover",
                                "BulletBouncer", "FistShooter", "LargePickupRadius", "BridgeBuilder"};
  const int i = static_cast<int>(skill);
  // An enum with an int base can hold any int, for example one cast from stored data, so both ends
  // are checked. With 19 names, 18 is the last valid index.
  return i >= 0 && i < static_cast<int>(sizeof(names) / sizeof(names[0])) ? names[i] : "Unknown";
}

const std::vector<CubeSpec>& CubeSpec::table() {
  // Inserting or moving an entry changes what IndexOf returns for those behind it; "cat" is at 2
  // now.
  static const std::vector<CubeSpec> catalog = {
      {"android", "box_name", "box_desc", CubeSkill::None},
      {"castle", "castle_name", "castle_desc", CubeSkill::Shooter},
      {"cat", "cat_name", "cat_desc", CubeSkill::Quantum},
      {"chicken", "chicken_name", "chicken_desc", CubeSkill::Herbivore},
      {"ghost", "ghost_name", "ghost_desc", CubeSkill::Ghost},
      {"gou01", "gou01_name", "gou01_desc", CubeSkill::Twins},
      {"turtle", "turtle_name", "turtle_desc", CubeSkill::BeeStomper},
      {"penguin", "penguin_name", "penguin_desc", CubeSkill::GoldCollector},
      {"alien", "alien_name", "alien_desc", CubeSkill::TimeWarp},
      {"princess", "princess_name", "princess_desc", CubeSkill::FrogToGold},
      {"panzer", "panzer_name", "panzer_desc", CubeSkill::TreeStomper},
      {"treant", "treant_name", "treant_desc", CubeSkill::PlantTrees},
      {"lion", "lion_name", "lion_desc", CubeSkill::DyingScream},
      {"owl", "owl_name", "owl_desc", CubeSkill::FastMover},
      {"knight", "knight_name", "knight_desc", CubeSkill::BulletBouncer},
      {"bronman", "bronman_name", "bronman_desc", CubeSkill::FistShooter},
      {"godzilla", "godzilla_name", "godzilla_desc", CubeSkill::NailStomper},
      {"beaver", "beaver_name", "beaver_desc", CubeSkill::BridgeBuilder},
  };
  return catalog;
}

const CubeSpec* CubeSpec::Find(const std::string& resId) {
  for (const CubeSpec& spec : table()) {
    // The pointer leads into the static table, which is not changed after it is built, so callers
    // may keep it and must not delete it.
    if (spec.resId == resId) return &spec;
  }
  return nullptr;
}

int CubeSpec::IndexOf(const std::string& resId) {
  const auto& t = table();
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].resId == resId) return static_cast<int>(i);
  }
  return -1;
}

const std::vector<std::pair<std::string, std::string>>& CubeVoiceTable() {
  static const std::vector<std::pair<std::string, std::string>> voices = {
      {"box", "Sound/Box Guy"},   {"android", "Sound/Box Guy"}, {"castle", "Sound/Castle"},
      {"cat", "Sound/Cat"},       {"chicken", "Sound/Chicken"}, {"ghost", "Sound/Ghost"},
      {"gou01", "Sound/Twins"},   {"gou02", "Sound/Twins"},     {"turtle", "Sound/Turtle"},
      {"penguin", "Sound/Penguin"}, {"alien", "Sound/Alien"},   {"princess", "Sound/Princess"},
      {"panzer", "Sound/Tank"},   {"treant", "Sound/Treant"},   {"lion", "Sound/Lion"},
      {"owl", "Sound/Owl"},       {"knight", "Sound/Knight"},   {"bronman", "Sound/Iron Cube"},
      {"godzilla", "Sound/Godzilla"}, {"beaver", "Sound/Beaver"},
  };
  return voices;
}

const std::string& CubeVoicePath(const std::string& resId) {
  // Static because a reference is returned; a local string would be gone by the time the caller
  // read it.
  static const std::string none;
  for (const auto& [id, path] : CubeVoiceTable()) {
    if (id == resId) return path;
  }
  return none;
}

}  // namespace dapple
