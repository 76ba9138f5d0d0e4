// PreferenceStore: the player's key-value profile of int, float and string
// values. Changes live in memory until Save(); the file on disk is written so
// that a crash at any instant leaves either the previous or the new profile
// (see ProfileFile). Each key keeps the type it was last set with; reading it
// as another type gives the caller's default.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class PreferenceStore {
 public:
  static constexpr std::string_view kDefaultFileName = "profile.json";

  // Where the values of the last Load() came from.
  enum class LoadSource { Main, Backup, Defaults };

  PreferenceStore() = default;
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // The store the game uses; the app opens it at the profile folder at start-up.
  static PreferenceStore& Main();

  // Points the store at `folder` (created when missing) and loads it. False when
  // the folder cannot be used; the store then keeps working in memory only.
  bool Open(const std::filesystem::path& folder, std::string_view fileName = kDefaultFileName);
  bool IsOpen() const;
  std::filesystem::path FilePath() const;

  // Replaces the values in memory with the file's: the main file, else the
  // backup, else nothing (defaults). A damaged file is renamed aside and reported.
  LoadSource Load();
  // Writes the values to disk; false (and an error line) when that failed.
  bool Save();

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, int value);
  // Non-finite values are refused (logged): the file could not hold them.
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  using Value = std::variant<int, float, std::string>;
  // A copy of every key and value, in key order (replays carry the profile a run started from).
  std::map<std::string, Value, std::less<>> Values() const;

 private:

  void Set(std::string_view key, Value value);

  mutable std::mutex mutex_;
  std::map<std::string, Value, std::less<>> values_;
  std::filesystem::path folder_;
  std::string fileName_{kDefaultFileName};
  bool open_ = false;
  // True while the main file on disk is one this store wrote or verified; only
  // then may a save turn it into the backup.
  bool mainKnownGood_ = false;
};

}  // namespace engine
