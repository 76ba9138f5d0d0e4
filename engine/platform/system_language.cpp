// SystemLanguage: names, numbers and locale parsing.
#include "engine/platform/system_language.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace engine {
namespace {

// Turns language names, stored numbers and OS locale strings into SystemLanguage values, and
// values back into names. Names and numbers are found by a linear search of one table, so a
// language missing from it can be neither named nor read back. A locale takes another path: its
// encoding suffix is cut, its subtags are lowercased and sorted by position and length, and the
// language code is looked up in a second table. The functions share only these constant tables, so
// they can be called in any order.
constexpr std::array<std::pair<SystemLanguage, std::string_view>, 10> kNames = {{
    {SystemLanguage::Dutch, "Dutch"},
    {SystemLanguage::English, "English"},
    {SystemLanguage::French, "French"},
    {SystemLanguage::German, "German"},
    {SystemLanguage::Japanese, "Japanese"},
    {SystemLanguage::Korean, "Korean"},
    {SystemLanguage::Russian, "Russian"},
    {SystemLanguage::ChineseSimplified, "ChineseSimplified"},
    {SystemLanguage::ChineseTraditional, "ChineseTraditional"},
    {SystemLanguage::Unknown, "Unknown"},
}};

// ISO 639-1 codes of the languages with an entry; Chinese is decided apart.
constexpr std::array<std::pair<std::string_view, SystemLanguage>, 7> kCodes = {{
    {"en", SystemLanguage::English},
    {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},
    {"de", SystemLanguage::German},
    {"fr", SystemLanguage::French},
    {"ru", SystemLanguage::Russian},
    {"nl", SystemLanguage::Dutch},
}};

// Changes ASCII letters only, so the result does not depend on the C locale.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string_view LanguageName(SystemLanguage language) {
  for (const auto& [value, name] : kNames) {
    if (value == language) return name;
  }
  return "Unknown";
}

SystemLanguage LanguageFromName(std::string_view name) {
  for (const auto& [value, known] : kNames) {
    if (known == name) return value;
  }
  return SystemLanguage::Unknown;
}

SystemLanguage LanguageFromNumber(int number) {
  for (const auto& [value, name] : kNames) {
    if (LanguageNumber(value) == number) return value;
  }
  return SystemLanguage::Unknown;
}

SystemLanguage LanguageFromLocale(std::string_view locale) {
  // Drop the codeset and the modifier: "de_DE.UTF-8@euro" -> "de_DE".
  locale = locale.substr(0, locale.find_first_of(".@"));
  // Tested after the cut, so "C.UTF-8" also counts as "C" and gives English.
  if (locale.empty() || locale == "C" || locale == "POSIX") return SystemLanguage::English;

  // Split "zh-Hant-TW" / "zh_TW" into the language and the subtags after it.
  std::string language;
  std::string script;
  std::string region;
  size_t start = 0;
  // "zh-Hant-TW" has size 10, so start runs 0, 3, 8 and then 11, which ends the loop. A trailing
  // separator gives one empty subtag, which matches no case below.
  for (int part = 0; start <= locale.size(); ++part) {
    size_t end = locale.find_first_of("_-", start);
    if (end == std::string_view::npos) end = locale.size();
    std::string subtag = Lower(locale.substr(start, end - start));
    // Position picks the language, length picks the rest: four letters are a script, two or three
    // a region. The first of each wins.
    if (part == 0) language = subtag;
    else if (subtag.size() == 4 && script.empty()) script = subtag;
    else if ((subtag.size() == 2 || subtag.size() == 3) && region.empty()) region = subtag;
    start = end + 1;
  }

  if (language == "zh") {
    // An explicit script outranks the region: "zh-Hans-TW" is Simplified although "zh_TW" is
    // Traditional. A bare "zh" falls through to Simplified.
    if (script == "hant") return SystemLanguage::ChineseTraditional;
    if (script == "hans") return SystemLanguage::ChineseSimplified;
    if (region == "tw" || region == "hk" || region == "mo") return SystemLanguage::ChineseTraditional;
    return SystemLanguage::ChineseSimplified;
  }
  for (const auto& [code, value] : kCodes) {
    if (code == language) return value;
  }
  return SystemLanguage::Unknown;
}

std::string LocaleFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset, so the next one is tried.
    if (value != nullptr && value[0] != '\0') return value;
  }
  return {};
}

}  // namespace engine
