// Tests of the system-language numbers and names and of reading the OS locale.
#include "engine/platform/system_language.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "engine/platform/app_services.h"

namespace engine {
namespace {

TEST(SystemLanguage, NumbersAndNamesAreFixed) {
  struct Case {
    SystemLanguage language;
    int number;
    const char* name;
  };
  const Case cases[] = {
      {SystemLanguage::English, 10, "English"},
      {SystemLanguage::ChineseSimplified, 40, "ChineseSimplified"},
      {SystemLanguage::ChineseTraditional, 41, "ChineseTraditional"},
      {SystemLanguage::Japanese, 22, "Japanese"},
      {SystemLanguage::Korean, 23, "Korean"},
      {SystemLanguage::German, 15, "German"},
      {SystemLanguage::French, 14, "French"},
      {SystemLanguage::Russian, 30, "Russian"},
      {SystemLanguage::Dutch, 9, "Dutch"},
      {SystemLanguage::Unknown, 42, "Unknown"},
  };
  // Each row is checked in both directions, so a number or name changed on one side only would
  // fail. Unknown has a number and a name of its own and converts back like the rest.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LanguageNumber(c.language), c.number);
    EXPECT_EQ(LanguageName(c.language), c.name);
    EXPECT_EQ(LanguageFromName(c.name), c.language);
    EXPECT_EQ(LanguageFromNumber(c.number), c.language);
  }
}

TEST(SystemLanguage, UnlistedNamesAndNumbersAreUnknown) {
  // Names must match exactly: a lower-case first letter or a trailing space is enough to miss, and
  // so is a real language that is not in the list.
  for (const char* name : {"", "english", "Spanish", "Chinese", "English "}) {
    EXPECT_EQ(LanguageFromName(name), SystemLanguage::Unknown) << name;
  }
  // Numbers outside the list must turn into Unknown and not into an enum value without a name; 43,
  // for example, is just past Unknown's own 42.
  for (int number : {-1, 0, 6, 34, 43, 1000}) {
    EXPECT_EQ(LanguageFromNumber(number), SystemLanguage::Unknown) << number;
  }
}

TEST(SystemLanguage, FromLocale) {
  struct Case {
    const char* locale;
    SystemLanguage expected;
  };
  // Only the language part decides, except for Chinese: "de_AT.UTF-8@euro" is German whatever its
  // region, encoding and modifier. Case and the choice of underscore or hyphen do not matter. For
  // Chinese a script tag wins over the region, so "zh-Hans-HK" is simplified although plain
  // "zh_HK" is traditional. The language must match as a whole, so "enx_US" is not English.
  const Case cases[] = {
      {"", SystemLanguage::English},
      {"C", SystemLanguage::English},
      {"POSIX", SystemLanguage::English},
      {"C.UTF-8", SystemLanguage::English},
      {"en_US.UTF-8", SystemLanguage::English},
      {"en_GB", SystemLanguage::English},
      {"en", SystemLanguage::English},
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {"zh_CN.GB2312", SystemLanguage::ChineseSimplified},
      {"zh_SG", SystemLanguage::ChineseSimplified},
      {"zh", SystemLanguage::ChineseSimplified},
      {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
      {"zh_HK", SystemLanguage::ChineseTraditional},
      {"zh_MO", SystemLanguage::ChineseTraditional},
      {"zh-tw", SystemLanguage::ChineseTraditional},
      {"zh-Hant", SystemLanguage::ChineseTraditional},
      {"zh-Hant-CN", SystemLanguage::ChineseTraditional},  // the script decides
      {"zh-Hans-HK", SystemLanguage::ChineseSimplified},
      {"ja_JP.UTF-8", SystemLanguage::Japanese},
      {"ja_JP.eucJP", SystemLanguage::Japanese},
      {"ko_KR.UTF-8", SystemLanguage::Korean},
      {"de_DE@euro", SystemLanguage::German},
      {"de_AT.UTF-8@euro", SystemLanguage::German},
      {"fr_CA", SystemLanguage::French},
      {"ru_RU.KOI8-R", SystemLanguage::Russian},
      {"nl_BE", SystemLanguage::Dutch},
      {"DE_de", SystemLanguage::German},
      {"es_ES.UTF-8", SystemLanguage::Unknown},
      {"pt_BR", SystemLanguage::Unknown},
      {"enx_US", SystemLanguage::Unknown},
      {"e", SystemLanguage::Unknown},
      {"_", SystemLanguage::Unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LanguageFromLocale(c.locale), c.expected)
        << "locale '" << c.locale << "' gave " << LanguageName(LanguageFromLocale(c.locale));
  }
}

// Sets the three locale variables for one test and puts the old ones back.
class LocaleEnvironmentTest : public ::testing::Test {
 protected:
  // Listed in order of precedence. The position also links each name to its saved value, so SetUp
  // and TearDown must both go through this same array.
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = ::getenv(name);
      // An optional keeps "not set" apart from "set to an empty string", so TearDown can restore
      // either state. The text is copied because later setenv calls may invalidate the pointer.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  // A null value removes the variable, which lets the table below and the restored values express
  // "unset" directly.
  static void Set(const char* name, const char* value) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocaleEnvironmentTest, TakesTheFirstSetOfLcAllLcMessagesLang) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    SystemLanguage expected;
  };
  // The first variable with a non-empty value settles the answer, even if its language is not the
  // one a later variable names. "C" in LC_ALL therefore gives English although LANG says zh_CN,
  // while two empty strings let the search go on to LANG.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, SystemLanguage::English},
      {nullptr, nullptr, "ja_JP.UTF-8", SystemLanguage::Japanese},
      {nullptr, "de_DE", "ja_JP.UTF-8", SystemLanguage::German},
      {"fr_FR", "de_DE", "ja_JP.UTF-8", SystemLanguage::French},
      {"", "", "zh_TW", SystemLanguage::ChineseTraditional},  // empty counts as unset
      {"C", nullptr, "zh_CN.UTF-8", SystemLanguage::English},
      {nullptr, nullptr, "es_ES", SystemLanguage::Unknown},
  };
  // One instance serves all the rows, so the language has to be read from the environment at each
  // call; a value remembered from the first row would fail the second.
  AppServices services;
  for (const Case& c : cases) {
    // All three variables are set or removed for every row, so nothing carries over from the row
    // before.
    Set("LC_ALL", c.lcAll);
    Set("LC_MESSAGES", c.lcMessages);
    Set("LANG", c.lang);
    EXPECT_EQ(services.SystemLanguage(), c.expected)
        << (c.lcAll ? c.lcAll : "-") << " / " << (c.lcMessages ? c.lcMessages : "-") << " / "
        << (c.lang ? c.lang : "-");
  }
  // The override wins over the environment, where LANG is still es_ES from the last row. Once it
  // is cleared, that locale counts again and gives Unknown.
  services.SetSystemLanguageOverride(SystemLanguage::Korean);
  EXPECT_EQ(services.SystemLanguage(), SystemLanguage::Korean);
  services.SetSystemLanguageOverride(std::nullopt);
  EXPECT_EQ(services.SystemLanguage(), SystemLanguage::Unknown);
}

}  // namespace
}  // namespace engine
