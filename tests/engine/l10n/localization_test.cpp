// Tests of the localisation service: lookups, English fallbacks reported once,
// language changes and their listeners, placeholder formatting.
#include "engine/l10n/localization.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::WriteFile;

// Gives each test its own folder of language tables and its own Localization, so warnings already
// given and listeners do not carry over from one test to another.
class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(assets_ / "l10n");
    Write("English", R"({"title": "Cube Gallery", "clicks": "Clicks: {0}", "only_english": "Only here",
                         "pair": "{0} of {1}"})");
    Write("ChineseSimplified", R"({"title": "方块画廊", "clicks": "点击：{0}", "pair": "{1}中的{0}"})");
    // Three kinds of bad table: JSON cut off inside a string, valid JSON that is an array, and an
    // object with one text among three entries of other types.
    Write("Broken", R"({"title": "Cube)");
    Write("NotAnObject", R"(["title", "Cube"])");
    Write("Mixed", R"({"title": "Titre", "count": 3, "nested": {"a": "b"}, "none": null})");
    // English.json has to exist by now, since SetAssetsFolder reports failure without it.
    ASSERT_TRUE(l10n_.SetAssetsFolder(assets_.Path()));
  }
  void Write(const std::string& language, const std::string& json) {
    WriteFile(assets_ / "l10n" / (language + ".json"), json);
  }

  TempFolder assets_;
  Localization l10n_;
};

TEST_F(LocalizationTest, LooksUpTheCurrentLanguage) {
  EXPECT_EQ(l10n_.CurrentLanguage(), "English");
  EXPECT_EQ(l10n_.Get("title"), "Cube Gallery");
  EXPECT_TRUE(l10n_.SetCurrentLanguage("ChineseSimplified"));
  EXPECT_EQ(l10n_.CurrentLanguage(), "ChineseSimplified");
  EXPECT_EQ(l10n_.Get("title"), "方块画廊");
  EXPECT_TRUE(l10n_.HasTerm("title"));
  // HasTerm asks the current table only, while Get would still find this term in English.
  EXPECT_FALSE(l10n_.HasTerm("only_english"));
  // The list comes from the file names, sorted, without judging the contents: Broken and
  // NotAnObject appear although they cannot be selected.
  EXPECT_EQ(l10n_.AvailableLanguages(),
            (std::vector<std::string>{"Broken", "ChineseSimplified", "English", "Mixed", "NotAnObject"}));
}

TEST_F(LocalizationTest, MissingTermFallsBackToEnglishWithOneWarningPerKey) {
  ASSERT_TRUE(l10n_.SetCurrentLanguage("ChineseSimplified"));
  LogCapture log;
  // Stands for a label drawn every frame: the fallback must work each time, but the log must not
  // fill up.
  for (int frame = 0; frame < 100; ++frame) EXPECT_EQ(l10n_.Get("only_english"), "Only here");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains("only_english"));
  EXPECT_TRUE(log.Contains("ChineseSimplified"));
}

TEST_F(LocalizationTest, TermUnknownEverywhereShowsTheKeyWithOneWarning) {
  // The key is the same in both rounds and warns once in each, so a warning given in one language
  // does not silence the next.
  for (const char* language : {"English", "ChineseSimplified"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(l10n_.SetCurrentLanguage(language));
    LogCapture log;
    for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(l10n_.Get("no_such_term"), "no_such_term");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("'no_such_term'"));
  }
}

TEST_F(LocalizationTest, UnusableLanguagesFallBackToEnglishWithOneWarning) {
  // Unknown names, broken tables and names that would leave the folder.
  for (const char* language : {"Klingon", "Broken", "NotAnObject", "", "../l10n/English", "english"}) {
    SCOPED_TRACE(std::string("language '") + language + "'");
    // Starting from Chinese makes the fallback visible: the call returns false and yet changes the
    // language to English.
    ASSERT_TRUE(l10n_.SetCurrentLanguage("ChineseSimplified"));
    LogCapture log;
    EXPECT_FALSE(l10n_.SetCurrentLanguage(language));
    EXPECT_EQ(l10n_.CurrentLanguage(), "English");
    EXPECT_EQ(l10n_.Get("title"), "Cube Gallery");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("unknown language '" + std::string(language) + "'"));
  }
}

TEST_F(LocalizationTest, EntriesThatAreNotTextAreSkippedWithOneWarning) {
  LogCapture log;
  EXPECT_TRUE(l10n_.SetCurrentLanguage("Mixed"));
  EXPECT_EQ(l10n_.Get("title"), "Titre");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  // The number, the nested object and the null are counted together in one warning; the language
  // is still accepted and its text entry works.
  EXPECT_TRUE(log.Contains("3 entries"));
  // Drops the warning about the table, so the count below is for the missing term alone.
  log.Clear();
  EXPECT_EQ(l10n_.Get("count"), "count");  // not in English either
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(LocalizationTest, HostileTablesAreRefusedWithTheReason) {
  struct Case {
    const char* language;
    // Puts the bad table in place just before its language is chosen. The service has already been
    // given the folder by then, so it must read the file when asked for it.
    std::function<void(const fs::path& file)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"Fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, "not a regular file"},
      {"Zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "not a regular file"},
      {"Huge", [](const fs::path& f) { WriteFile(f, std::string(Localization::kMaxTableBytes + 1, ' ')); },
       "larger than"},
      {"Overflow", [](const fs::path& f) { WriteFile(f, R"({"title": 1e999})"); }, "number overflow"},
      {"Cut", [](const fs::path& f) { WriteFile(f, "{\"title\":\n \"Ti"); }, "parse error at line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    c.make(assets_ / "l10n" / (std::string(c.language) + ".json"));
    LogCapture log;
    EXPECT_FALSE(l10n_.SetCurrentLanguage(c.language));
    EXPECT_EQ(l10n_.Get("title"), "Cube Gallery");
    // Stops here if the count is wrong, because the message below reads the first captured line.
    ASSERT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(c.reason)) << log.Lines()[0].text;
  }
}

TEST_F(LocalizationTest, ListenersHearActualChangesOnly) {
  std::vector<std::string> heard;
  const int id = l10n_.AddLanguageChangedListener([&](const std::string& language) {
    // Looks a term up from inside the callback, which proves that the new table is in place before
    // listeners are called.
    heard.push_back(language + ":" + l10n_.Get("title"));
  });
  l10n_.SetCurrentLanguage("ChineseSimplified");
  l10n_.SetCurrentLanguage("ChineseSimplified");  // no change, no call
  l10n_.SetCurrentLanguage("Klingon");            // falls back: a change to English
  l10n_.SetCurrentLanguage("Klingon");            // still English: no change
  // Four calls give two entries: Chinese, then English through the first Klingon. The repeated
  // calls end in the language already set and stay silent.
  EXPECT_EQ(heard, (std::vector<std::string>{"ChineseSimplified:方块画廊", "English:Cube Gallery"}));

  l10n_.RemoveLanguageChangedListener(id);
  // A real change from English to Chinese, so a listener still registered would have added a third
  // entry.
  l10n_.SetCurrentLanguage("ChineseSimplified");
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(LocalizationTest, ListenerMayRemoveListenersWhileBeingCalled) {
  int firstCalls = 0;
  int secondCalls = 0;
  // Declared ahead and captured by reference, because the first listener needs an id that exists
  // only once the second one is added.
  int second = 0;
  const int first = l10n_.AddLanguageChangedListener([&](const std::string&) {
    ++firstCalls;
    l10n_.RemoveLanguageChangedListener(second);  // removed before its turn: not called
  });
  second = l10n_.AddLanguageChangedListener([&](const std::string&) { ++secondCalls; });
  // The test relies on listeners being called in the order they were added: the first one removes
  // the second in the middle of the round.
  l10n_.SetCurrentLanguage("ChineseSimplified");
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 0);
  // The callback refers to locals of this test, while l10n_ belongs to the fixture and outlives
  // them.
  l10n_.RemoveLanguageChangedListener(first);
}

TEST_F(LocalizationTest, ChangingTheAssetsFolderReloadsTheTables) {
  ASSERT_TRUE(l10n_.SetCurrentLanguage("ChineseSimplified"));
  TempFolder other;
  fs::create_directories(other / "l10n");
  WriteFile(other / "l10n" / "English.json", R"({"title": "Other Gallery"})");
  LogCapture log;
  // Returns true although the chosen language was lost: the result tells whether the English table
  // loaded.
  EXPECT_TRUE(l10n_.SetAssetsFolder(other.Path()));  // no Chinese there: back to English, one warning
  EXPECT_EQ(l10n_.CurrentLanguage(), "English");
  // The new folder has a different English title, so a table kept from the old folder would show
  // here.
  EXPECT_EQ(l10n_.Get("title"), "Other Gallery");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST(LocalizationWithoutTables, ShowsKeysAndSaysWhy) {
  TempFolder empty;
  Localization l10n;
  LogCapture log;
  // Without an English table there is nothing to fall back on; the call fails, but the object
  // stays usable and answers with the key itself.
  EXPECT_FALSE(l10n.SetAssetsFolder(empty.Path()));
  EXPECT_TRUE(log.Contains("English.json"));
  EXPECT_EQ(l10n.Get("title"), "title");
}

TEST_F(LocalizationTest, FormatFillsPlaceholdersInTheCurrentLanguage) {
  EXPECT_EQ(l10n_.Format("clicks", 7), "Clicks: 7");
  // Text and numbers can be mixed as arguments; each is turned into text before it is filled in.
  EXPECT_EQ(l10n_.Format("pair", "3", 10), "3 of 10");
  ASSERT_TRUE(l10n_.SetCurrentLanguage("ChineseSimplified"));
  EXPECT_EQ(l10n_.Format("clicks", 7), "点击：7");
  EXPECT_EQ(l10n_.Format("pair", 3, 10), "10中的3");  // the table may reorder arguments
}

TEST(LocalizationFormatText, ReplacesNumberedPlaceholders) {
  struct Case {
    const char* pattern;
    std::vector<std::string> arguments;
    const char* expected;
  };
  // Only digits between braces count as a placeholder, and one without an argument stays as
  // written. There is no escape for braces: in "{{0}}" the inner {0} is replaced and the outer
  // pair stays. {10} takes the eleventh argument, not {1} followed by a 0.
  const Case cases[] = {
      {"no placeholders", {"x"}, "no placeholders"},
      {"{0}", {"a"}, "a"},
      {"{0}{0}-{1}", {"a", "b"}, "aa-b"},
      {"{1} before {0}", {"a", "b"}, "b before a"},
      {"missing {2}", {"a", "b"}, "missing {2}"},
      {"no arguments {0}", {}, "no arguments {0}"},
      {"not numbers {x} {} {-1} { 0} {0", {"a"}, "not numbers {x} {} {-1} { 0} {0"},
      {"{{0}}", {"a"}, "{a}"},
      {"{10}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten"},
      {"argument with braces {0} {1}", {"{1}", "b"}, "argument with braces {1} b"},  // not re-expanded
      {"点击：{0}！", {"5"}, "点击：5！"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Localization::FormatText(c.pattern, c.arguments), c.expected) << c.pattern;
  }
}

TEST(LocalizationFormatText, NumbersAreWrittenPlainly) {
  EXPECT_EQ(Localization::ToText(0), "0");
  EXPECT_EQ(Localization::ToText(-12), "-12");
  // Too large for 32 bits, and the next value is the largest 64-bit one, so neither may pass
  // through a narrower or signed type.
  EXPECT_EQ(Localization::ToText(int64_t{9000000000}), "9000000000");
  EXPECT_EQ(Localization::ToText(uint64_t{18446744073709551615u}), "18446744073709551615");
  EXPECT_EQ(Localization::ToText(2.5), "2.5");
  EXPECT_EQ(Localization::ToText(3.0), "3");
  // Has to be written as a float: widened to double first, the value would show as 0.10000000149
  // or so.
  EXPECT_EQ(Localization::ToText(0.1f), "0.1");
  // A bool converts to a number implicitly, so it needs its own handling to avoid coming out as 1.
  EXPECT_EQ(Localization::ToText(true), "true");
}

TEST(LocalizationMain, IsOneSharedInstance) { EXPECT_EQ(&Localization::Main(), &Localization::Main()); }

// The shipped tables: each parses as key -> text, and English has the demo terms.
TEST(ShippedTables, AreObjectsOfTexts) {
  const fs::path folder = fs::path(DD_TEST_ASSETS_DIR) / "l10n";
  ASSERT_TRUE(fs::exists(folder / "English.json"));
  ASSERT_TRUE(fs::exists(folder / "ChineseSimplified.json"));
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path());
    // With exceptions turned off, a table that does not parse gives a discarded value, which is
    // not an object, so the next check fails under this file's trace instead of the test ending in
    // a throw.
    nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(table.is_object());
    for (auto& [key, text] : table.items()) EXPECT_TRUE(text.is_string()) << key;
  }
  Localization l10n;
  // Captures from before the tables are loaded, so a skipped entry or a fallback to English would
  // break the count of zero at the end.
  LogCapture log;
  ASSERT_TRUE(l10n.SetAssetsFolder(DD_TEST_ASSETS_DIR));
  ASSERT_TRUE(l10n.SetCurrentLanguage("ChineseSimplified"));
  EXPECT_EQ(l10n.Get("gallery_title"), "方块画廊");
  EXPECT_EQ(l10n.Format("gallery_clicks", 3), "点击：3");
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

}  // namespace
}  // namespace engine
