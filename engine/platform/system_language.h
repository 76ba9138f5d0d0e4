// SystemLanguage: the languages the game knows, with the fixed numbers the
// player profile stores, and how they are read from an OS locale such as
// "zh_CN.UTF-8". Each name is also the localisation table's name.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class SystemLanguage : int {
  Dutch = 9,
  English = 10,
  French = 14,
  German = 15,
  Japanese = 22,
  Korean = 23,
  Russian = 30,
  ChineseSimplified = 40,
  ChineseTraditional = 41,
  Unknown = 42,
};

constexpr int LanguageNumber(SystemLanguage language) { return static_cast<int>(language); }
// "English", "ChineseSimplified", ...; "Unknown" for Unknown.
std::string_view LanguageName(SystemLanguage language);
// Exact (case-sensitive) names; Unknown when the name is not one of ours.
SystemLanguage LanguageFromName(std::string_view name);
// Unknown when the number is not one of ours.
SystemLanguage LanguageFromNumber(int number);

// A POSIX or BCP 47 locale ("ja_JP.eucJP", "de_DE@euro", "zh-Hant-TW") to a
// language. "C", "POSIX" and "" are English; languages we have no entry for are Unknown.
SystemLanguage LanguageFromLocale(std::string_view locale);
// The locale that names the message language: the first set of LC_ALL,
// LC_MESSAGES and LANG, or "" when none is.
std::string LocaleFromEnvironment();

}  // namespace engine
