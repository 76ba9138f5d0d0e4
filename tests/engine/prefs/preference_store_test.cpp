// Tests of the preference store: typed values, persistence, and what happens
// when the profile on disk is damaged or the folder cannot be used.
#include "engine/prefs/preference_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <variant>

#include "engine/core/log.h"
#include "engine/prefs/profile_file.h"
#include "temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Checks that what a store is told to keep comes back from disk unchanged, and that bad files,
// folders and values lead to a defined fallback plus a counted log line. A typical test opens a
// store over the fixture's folder, sets values, saves, and opens a second store on that folder, so
// the values read can only have come from the file. SaveCounters prepares a main file and a backup
// that are one save apart, which lets the damage tests tell by the counter which of the two was
// loaded. LogCapture is created after the preparation, so that only messages of the step under
// test are counted.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  fs::path MainFile() const { return folder_ / "profile.json"; }
  fs::path BackupFile() const { return folder_ / "profile.json.bak"; }

  // Looks at the file name alone, so a fragment that happens to occur in the folder's own path
  // does not count. Directory order is unspecified; callers rely on the number of matches, or on
  // the element when there is exactly one.
  std::vector<fs::path> FilesContaining(std::string_view fragment) const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder_.Path())) {
      if (entry.path().filename().string().find(fragment) != std::string::npos) found.push_back(entry.path());
    }
    return found;
  }

  // Saves counter = 1 .. count, one save each, and returns the main file's bytes.
  std::string SaveCounters(int count) {
    PreferenceStore store;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(store.Open(folder_.Path()));
    for (int i = 1; i <= count; ++i) {
      store.SetInt("counter", i);
      // The label changes together with the counter, so a pair such as counter 1 with "save 1"
      // shows that both values come from the same save.
      store.SetString("label", "save " + std::to_string(i));
      EXPECT_TRUE(store.Save());
    }
    return ReadFile(MainFile());
  }

  TempFolder folder_;
};

using Value = std::variant<int, float, std::string>;

// The type held by the variant picks the setter and getter used for the key, so a float row must
// be written with an f suffix and an int row without one.
struct Entry {
  std::string key;
  Value value;
};

// Compares bytes because == treats -0.0f and 0.0f as equal and would let a lost sign pass.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(PreferenceStoreTest, RoundTripKeepsEveryValueExactly) {
  // The string with an embedded NUL is given its length of 3; built from the pointer alone it
  // would end after the "a".
  const std::vector<Entry> table = {
      {"int zero", 0},
      {"int negative", -1},
      {"int max", INT_MAX},
      {"int min", INT_MIN},
      {"float tenth", 0.1f},
      {"float negative zero", -0.0f},
      {"float huge", std::numeric_limits<float>::max()},
      {"float tiniest", std::numeric_limits<float>::denorm_min()},
      {"float third", 1.0f / 3.0f},
      {"string empty", std::string()},
      {"string chinese", std::string("方块画廊")},
      {"string escapes", std::string("quote \" backslash \\ newline \n tab \t brace {0}")},
      {"string with nul", std::string("a\0b", 3)},
      {"string long", std::string(20000, 'x')},
      {"", std::string("the empty key is a key too")},
  };
  {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(folder_.Path()));
    for (const Entry& e : table) {
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // v is a const reference, so its type has to be decayed before it can match plain int
            // or float.
            if constexpr (std::is_same_v<T, int>) store.SetInt(e.key, v);
            else if constexpr (std::is_same_v<T, float>) store.SetFloat(e.key, v);
            else store.SetString(e.key, v);
          },
          e.value);
    }
    ASSERT_TRUE(store.Save());
  }
  // The writing store is already destroyed here, so nothing but the file can supply the values.
  PreferenceStore reopened;
  ASSERT_TRUE(reopened.Open(folder_.Path()));
  for (const Entry& e : table) {
    SCOPED_TRACE("key '" + e.key + "'");
    EXPECT_TRUE(reopened.HasKey(e.key));
    if (const int* i = std::get_if<int>(&e.value)) {
      // The defaults here and below appear nowhere in the table, so a key that is lost or stored
      // under another type cannot pass by accident.
      EXPECT_EQ(reopened.GetInt(e.key, 12345), *i);
    } else if (const float* f = std::get_if<float>(&e.value)) {
      float got = reopened.GetFloat(e.key, 12345.0f);
      EXPECT_TRUE(SameBits(got, *f)) << got << " vs " << *f;
    } else {
      EXPECT_EQ(reopened.GetString(e.key, "default"), std::get<std::string>(e.value));
    }
  }
}

TEST_F(PreferenceStoreTest, EachKeyKeepsItsTypeInMemoryAndOnDisk) {
  PreferenceStore store;
  ASSERT_TRUE(store.Open(folder_.Path()));
  store.SetInt("coins", 5);
  store.SetFloat("volume", 3.0f);  // a whole number, still a float
  store.SetString("name", "7");    // looks like a number, still a string

  // Run once on the values in memory and once after reopening. Each default differs from the
  // stored value, converted or not: asking for "coins" as a float must give 1.5, where a silent
  // conversion would give 5.
  auto check = [](const PreferenceStore& s) {
    EXPECT_EQ(s.GetInt("coins", -1), 5);
    EXPECT_EQ(s.GetFloat("coins", 1.5f), 1.5f);
    EXPECT_EQ(s.GetString("coins", "d"), "d");
    EXPECT_EQ(s.GetFloat("volume", -1.0f), 3.0f);
    EXPECT_EQ(s.GetInt("volume", -1), -1);
    EXPECT_EQ(s.GetString("name", "d"), "7");
    EXPECT_EQ(s.GetInt("name", -1), -1);
  };
  check(store);
  ASSERT_TRUE(store.Save());
  PreferenceStore reopened;
  ASSERT_TRUE(reopened.Open(folder_.Path()));
  check(reopened);

  // Setting another type replaces the key's type.
  reopened.SetString("coins", "many");
  EXPECT_EQ(reopened.GetInt("coins", -1), -1);
  EXPECT_EQ(reopened.GetString("coins"), "many");
}

TEST_F(PreferenceStoreTest, MissingKeysGiveDefaultsAndDeletionsPersist) {
  PreferenceStore store;
  ASSERT_TRUE(store.Open(folder_.Path()));
  EXPECT_FALSE(store.HasKey("coins"));
  EXPECT_EQ(store.GetInt("coins", 42), 42);
  EXPECT_EQ(store.GetFloat("coins", 0.5f), 0.5f);
  EXPECT_EQ(store.GetString("coins", "none"), "none");

  store.SetInt("a", 1);
  store.SetInt("b", 2);
  store.SetInt("c", 3);
  store.DeleteKey("b");
  // Deleting an absent key must do no harm: the save below still has to succeed with "a" and "c"
  // intact.
  store.DeleteKey("never set");
  EXPECT_FALSE(store.HasKey("b"));
  ASSERT_TRUE(store.Save());
  {
    PreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(folder_.Path()));
    EXPECT_TRUE(reopened.HasKey("a"));
    EXPECT_FALSE(reopened.HasKey("b"));
    EXPECT_EQ(reopened.GetInt("c"), 3);
  }
  // Clears memory only; the file still holds "a" and "c" until the save that follows.
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("a"));
  ASSERT_TRUE(store.Save());
  PreferenceStore reopened;
  ASSERT_TRUE(reopened.Open(folder_.Path()));
  EXPECT_FALSE(reopened.HasKey("a"));
  EXPECT_FALSE(reopened.HasKey("c"));
}

TEST_F(PreferenceStoreTest, UnsavedChangesAreNotOnDisk) {
  PreferenceStore store;
  ASSERT_TRUE(store.Open(folder_.Path()));
  store.SetInt("coins", 1);
  ASSERT_TRUE(store.Save());
  store.SetInt("coins", 2);
  // Load replaces what is in memory with the file's content, so the unsaved 2 gives way to the
  // saved 1.
  EXPECT_EQ(store.Load(), PreferenceStore::LoadSource::Main);
  EXPECT_EQ(store.GetInt("coins"), 1);
}

TEST_F(PreferenceStoreTest, SaveKeepsThePreviousFileAsBackupAndNoTempFiles) {
  SaveCounters(1);
  EXPECT_FALSE(fs::exists(BackupFile())) << "a first save has no previous file to keep";
  SaveCounters(3);  // reopens, then saves 1, 2, 3 over the earlier 1

  TempFolder other;
  // The backup is copied under the main file's name into an empty folder, so opening it proves
  // that it is a complete profile by itself and not merely something the fallback accepts.
  fs::copy_file(BackupFile(), other / "profile.json");
  PreferenceStore fromBackup;
  ASSERT_TRUE(fromBackup.Open(other.Path()));
  // The last save replaced 2 with 3, so the backup holds 2, not the 1 left by the earlier run.
  EXPECT_EQ(fromBackup.GetInt("counter"), 2);
  EXPECT_EQ(fromBackup.GetString("label"), "save 2");
  EXPECT_TRUE(FilesContaining(".tmp").empty());
}

TEST_F(PreferenceStoreTest, NewFolderStartsWithDefaultsWithoutWarnings) {
  LogCapture log;
  PreferenceStore store;
  // Two folder levels are missing, and Open has to create both. With neither a main file nor a
  // backup this counts as a fresh start, not as damage, hence no warnings.
  ASSERT_TRUE(store.Open(folder_ / "new" / "profile folder"));
  EXPECT_TRUE(fs::is_directory(folder_ / "new" / "profile folder"));
  EXPECT_EQ(store.Load(), PreferenceStore::LoadSource::Defaults);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// --- Damaged files -------------------------------------------------------------

struct Damage {
  // Becomes the last part of the test's name, so it must be unique in the table and a valid
  // identifier part without spaces.
  const char* name;
  // Gets the bytes of the good main file and returns what to write in its place; cases that need
  // no valid start ignore the argument.
  std::function<std::string(const std::string& goodBytes)> make;
  const char* problem;  // expected in the warning line
};

// Returns the text unchanged when `from` is absent. The fallback test asserts that the damaged
// bytes differ from the good ones, so a case whose search text no longer matches the file format
// fails there instead of testing nothing.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Several cases are built to pass the other checks and trip just one. Changing 2 to 9 leaves valid
// JSON that only the checksum can reject, the balanced brackets are wrong only in their depth, and
// 2 MiB of trailing spaces are harmless to JSON but not to the size limit. The search text
// {"int":2} depends on the tests saving exactly two counters.
const Damage kDamages[] = {
    {"ZeroBytes", [](const std::string&) { return std::string(); }, "empty file"},
    {"TruncatedInHalf", [](const std::string& good) { return good.substr(0, good.size() / 2); }, "not valid JSON"},
    {"TruncatedByOneByte",
     [](const std::string& good) { return good.substr(0, good.find_last_of('}')); }, "not valid JSON"},
    {"Garbage", [](const std::string&) { return std::string("\x89PNG\r\n\x1a\n\0\xff\xfe garbage", 20); },
     "not valid JSON"},
    {"EditedValue", [](const std::string& good) { return ReplaceFirst(good, "{\"int\":2}", "{\"int\":9}"); },
     "checksum mismatch"},
    {"OtherJson", [](const std::string&) { return std::string("[1, 2, 3]"); }, "not a profile file"},
    {"FutureVersion", [](const std::string& good) { return ReplaceFirst(good, "\"version\":1", "\"version\":2"); },
     "format version 2"},
    {"FormatNotAString", [](const std::string&) { return std::string("{\"format\":477}"); }, "not a profile file"},
    {"FormatAnObject", [](const std::string&) { return std::string("{\"format\":{\"a\":1},\"values\":{}}"); },
     "not a profile file"},
    {"NumberPastDouble", [](const std::string& good) { return ReplaceFirst(good, "{\"int\":2}", "{\"int\":1e999}"); },
     "number overflow"},
    {"NestedTooDeep",
     [](const std::string&) { return std::string(200000, '[') + std::string(200000, ']'); }, "nested deeper"},
    {"TooLarge", [](const std::string& good) { return good + std::string(2 << 20, ' '); }, "too large"},
};

// Combines the fixture's folder helpers with a parameter, so each test below runs once for every
// row of kDamages.
class DamagedProfileTest : public PreferenceStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedProfileTest, FallsBackToTheBackupAndKeepsTheDamagedFile) {
  const std::string good = SaveCounters(2);  // main: counter 2, backup: counter 1
  const std::string damaged = GetParam().make(good);
  ASSERT_NE(damaged, good);
  WriteFile(MainFile(), damaged);

  LogCapture log;
  PreferenceStore store;
  ASSERT_TRUE(store.Open(folder_.Path()));
  // The 1 can only be the backup's: the good main file held 2, and the default is -1.
  EXPECT_EQ(store.GetInt("counter", -1), 1);
  EXPECT_EQ(store.GetString("label"), "save 1");

  // Fatal on purpose, since front() on an empty list below would be undefined behaviour.
  ASSERT_EQ(log.Count(LogLevel::Warning), 1u);
  const std::string& line = log.Lines().front().text;
  EXPECT_NE(line.find(MainFile().string()), std::string::npos) << line;
  EXPECT_NE(line.find(GetParam().problem), std::string::npos) << line;
  EXPECT_NE(line.find("backup"), std::string::npos) << line;

  auto aside = FilesContaining(".damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(aside[0]), damaged);
  // The damaged file is moved aside rather than copied, which leaves the main name free for the
  // next save.
  EXPECT_FALSE(fs::exists(MainFile()));

  // The next save writes a good main file again and keeps the backup.
  store.SetInt("counter", 3);
  ASSERT_TRUE(store.Save());
  PreferenceStore reopened;
  EXPECT_TRUE(reopened.Open(folder_.Path()));
  // Checks the source as well as the value, so a load that fell back to the backup cannot pass.
  EXPECT_EQ(reopened.Load(), PreferenceStore::LoadSource::Main);
  EXPECT_EQ(reopened.GetInt("counter"), 3);
}

TEST_P(DamagedProfileTest, WithoutABackupStartsWithDefaults) {
  const std::string good = SaveCounters(2);
  fs::remove(BackupFile());
  WriteFile(MainFile(), GetParam().make(good));

  LogCapture log;
  PreferenceStore store;
  ASSERT_TRUE(store.Open(folder_.Path()));
  EXPECT_FALSE(store.HasKey("counter"));
  ASSERT_EQ(log.Count(LogLevel::Warning), 1u);
  const std::string& line = log.Lines().front().text;
  EXPECT_NE(line.find(MainFile().string()), std::string::npos) << line;
  EXPECT_NE(line.find(GetParam().problem), std::string::npos) << line;
  EXPECT_NE(line.find("defaults"), std::string::npos) << line;
  // The damaged bytes are kept even when there was nothing to fall back on.
  EXPECT_EQ(FilesContaining(".damaged-").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedProfileTest, ::testing::ValuesIn(kDamages),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PreferenceStoreTest, DamagedMainAndBackupGiveDefaultsAndTwoWarnings) {
  SaveCounters(2);
  WriteFile(MainFile(), "");
  WriteFile(BackupFile(), "{\"format\":\"dapple-profile\",\"vers");

  LogCapture log;
  PreferenceStore store;
  ASSERT_TRUE(store.Open(folder_.Path()));
  // Open has already set both files aside, so this second load finds neither; the count of two
  // below shows that it adds no further copies.
  EXPECT_EQ(store.Load(), PreferenceStore::LoadSource::Defaults);
  EXPECT_FALSE(store.HasKey("counter"));
  EXPECT_TRUE(log.Contains(BackupFile().string() + "' is damaged"));
  EXPECT_TRUE(log.Contains(MainFile().string() + "' is damaged"));
  EXPECT_EQ(FilesContaining(".damaged-").size(), 2u);
}

TEST_F(PreferenceStoreTest, MissingMainFileUsesTheBackupWithAWarning) {
  SaveCounters(2);
  // A backup without a main file is not a new profile, so unlike an empty folder it earns a
  // warning.
  fs::remove(MainFile());
  LogCapture log;
  PreferenceStore store;
  ASSERT_TRUE(store.Open(folder_.Path()));
  EXPECT_EQ(store.GetInt("counter"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains("missing"));
}

// Four of the five entries must be dropped: 5000000000 is above the int maximum of 2147483647,
// "bool" has an unknown type, "pair" names two types, and "plain" is a bare number. The warning
// carries their count instead of being repeated, and "good" still loads.
TEST_F(PreferenceStoreTest, EntriesOfUnknownFormAreSkippedWithOneWarning) {
  // A file whose checksum is right but whose entries this build cannot read.
  // (The payload is written in canonical form: sorted keys, compact.)
  WriteFile(MainFile(), ProfileFile::Encode(R"({"big":{"int":5000000000},"bool":{"bool":true},)"
                                            R"("good":{"int":1},"pair":{"float":2,"int":1},"plain":5})"));
  LogCapture log;
  PreferenceStore store;
  ASSERT_TRUE(store.Open(folder_.Path()));
  EXPECT_EQ(store.GetInt("good"), 1);
  for (const char* key : {"bool", "big", "pair", "plain"}) EXPECT_FALSE(store.HasKey(key)) << key;
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains("4 entries"));
}

TEST_F(PreferenceStoreTest, NonFiniteFloatsAreRefused) {
  PreferenceStore store;
  ASSERT_TRUE(store.Open(folder_.Path()));
  store.SetFloat("volume", 0.5f);
  LogCapture log;
  store.SetFloat("volume", std::numeric_limits<float>::quiet_NaN());
  store.SetFloat("volume", std::numeric_limits<float>::infinity());
  // A refused value leaves the earlier one in place. JSON has no notation for NaN or infinity, so
  // such a value could not be written to the file.
  EXPECT_EQ(store.GetFloat("volume"), 0.5f);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
}

// --- Folder problems -----------------------------------------------------------

TEST_F(PreferenceStoreTest, UnusableFolderKeepsValuesInMemoryAndSaveFailsLoudly) {
  // A regular file stands where a parent folder would have to be, so creating the folder fails
  // even for root, which permission bits would not ensure.
  WriteFile(folder_ / "a file", "x");
  LogCapture log;
  PreferenceStore store;
  EXPECT_FALSE(store.Open(folder_ / "a file" / "profiles"));
  EXPECT_FALSE(store.IsOpen());
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  store.SetInt("coins", 3);
  EXPECT_EQ(store.GetInt("coins"), 3);
  EXPECT_FALSE(store.Save());
  // One error came from Open and one from this save.
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(PreferenceStoreTest, SaveReportsAFolderThatVanished) {
  const fs::path sub = folder_ / "profiles";
  PreferenceStore store;
  ASSERT_TRUE(store.Open(sub));
  // Removed after a successful Open, so the failure can only show up in Save.
  fs::remove_all(sub);
  LogCapture log;
  store.SetInt("coins", 3);
  EXPECT_FALSE(store.Save());
  ASSERT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains((sub / "profile.json").string()));
}

TEST_F(PreferenceStoreTest, SaveBeforeOpenFails) {
  LogCapture log;
  PreferenceStore store;
  store.SetInt("coins", 3);
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(PreferenceStoreTest, MainInstanceCanBePointedAtATestFolder) {
  PreferenceStore& main = PreferenceStore::Main();
  EXPECT_EQ(&main, &PreferenceStore::Main());
  ASSERT_TRUE(main.Open(folder_.Path(), "player.json"));
  EXPECT_EQ(main.FilePath(), folder_ / "player.json");
  main.SetInt("best", 99);
  ASSERT_TRUE(main.Save());
  PreferenceStore other;
  ASSERT_TRUE(other.Open(folder_.Path(), "player.json"));
  EXPECT_EQ(other.GetInt("best"), 99);
  // The main instance outlives this test, so its values are cleared from memory for whatever runs
  // later in the same process.
  main.DeleteAll();
}

}  // namespace
}  // namespace engine
