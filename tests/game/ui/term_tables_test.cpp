// The shipped term tables: every language has every English key with the same
// format arguments, every key the screens and the cube catalog ask for exists,
// and the game's font has a glyph for every character of every text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

#include "engine/ui/font_library.h"
#include "engine/ui/text_layout.h"
#include "game/cubes/cube_spec.h"

namespace {

// Reads the JSON term table of each listed language and compares it with the English one, the
// catalog and the UI font. Each name here is also the file name under the l10n folder, so a new
// language is covered once it is added to this list. English is in the list too and is checked
// against itself. Failures inside the loops are non-fatal, so one run reports the gaps of all
// languages together.
const std::vector<std::string> kLanguages = {"English", "ChineseSimplified", "ChineseTraditional",
                                             "Japanese", "Korean", "German", "French", "Russian", "Dutch"};

using Table = std::map<std::string, std::string>;

// A file that cannot be opened records a failure and gives an empty table, so callers keep
// running. Malformed JSON or a value that is not a string throws, which fails the calling test.
Table Load(const std::string& language) {
  const std::filesystem::path path = std::filesystem::path(DD_TEST_ASSETS_DIR) / "l10n" / (language + ".json");
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  Table table;
  if (!in) return table;
  const nlohmann::json json = nlohmann::json::parse(in);
  for (const auto& [key, value] : json.items()) table[key] = value.get<std::string>();
  return table;
}

// Collects the numbered placeholders with their repeats but without their order. "{0} of {1}"
// therefore matches "{1} / {0}", since translations may reorder, while "{0} {0}" does not match
// "{0}".
std::multiset<std::string> Arguments(const std::string& text) {
  static const std::regex placeholder(R"(\{\d+\})");
  std::multiset<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
    found.insert(it->str());
  return found;
}

TEST(TermTables, EveryLanguageHasEveryEnglishKeyWithTheSameArguments) {
  const Table english = Load("English");
  // Without this stop, an empty English table would let the loop over its keys pass without
  // checking anything.
  ASSERT_FALSE(english.empty());
  for (const std::string& language : kLanguages) {
    const Table table = Load(language);
    for (const auto& [key, text] : english) {
      const auto it = table.find(key);
      if (it == table.end()) {
        ADD_FAILURE() << language << " lacks \"" << key << "\"";
        continue;
      }
      EXPECT_FALSE(it->second.empty()) << language << "/" << key;
      EXPECT_EQ(Arguments(it->second), Arguments(text)) << language << "/" << key << ": " << it->second;
    }
    // The opposite direction: a key that English lacks is probably misspelt or left over, and the
    // loop above cannot see it.
    for (const auto& [key, text] : table) EXPECT_TRUE(english.count(key)) << language << " has extra \"" << key << "\"";
  }
}

TEST(TermTables, EnglishHasTheScreenAndCatalogTerms) {
  const Table english = Load("English");
  std::set<std::string> needed = {"title_continue", "confirm_continue", "confirm_leave", "coins_to_next_cube",
                                  "cube_for_coins", "get_free_coins", "get_extra_coins", "continue_video",
                                  "continue_coins", "lang", "on", "off", "title_language", "title_sound",
                                  "title_music", "title_show_control", "title_restore_purchase",
                                  "restore_purchase", "adword1", "adword2", "adword3"};
  // The catalog's name and desc are term keys, not display text, so a new cube extends the needed
  // set by itself.
  for (const dapple::CubeSpec& spec : dapple::CubeSpec::table()) {
    needed.insert(spec.name);
    needed.insert(spec.desc);
  }
  for (const std::string& key : needed) EXPECT_TRUE(english.count(key)) << key;
}

TEST(TermTables, TheLanguageNameIsWrittenInItsOwnLanguage) {
  std::set<std::string> names;
  // The set merges equal names, so a "lang" entry copied unchanged from another table leaves eight
  // names for nine languages.
  for (const std::string& language : kLanguages) names.insert(Load(language)["lang"]);
  EXPECT_EQ(names.size(), kLanguages.size());
}

TEST(TermTables, TheGameFontHasEveryGlyph) {
  engine::FontLibrary& fonts = engine::FontLibrary::Main();
  ASSERT_TRUE(fonts.available()) << "no font for the UI";
  engine::FontFace& face = fonts.Face(engine::FontLibrary::BucketFor(48));
  for (const std::string& language : kLanguages) {
    for (const auto& [key, text] : Load(language)) {
      // Works on decoded code points, so a character of several UTF-8 bytes is looked up once as a
      // whole.
      for (const char32_t c : engine::DecodeUtf8(text)) {
        // Spaces and line breaks draw nothing, so the font need not provide them.
        if (c == U' ' || c == U'\n') continue;
        EXPECT_TRUE(face.Metrics(c).provided)
            << language << "/" << key << ": no glyph U+" << std::hex << static_cast<uint32_t>(c);
      }
    }
  }
}

}  // namespace
