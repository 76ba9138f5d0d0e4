// PreferenceStore: the player's key-value profile of int, float and string
// values. Changes live in memory until Save(); the file on disk is written so
// that a crash at any instant leaves either the previous or the new profile
// (see ProfileFile). Each key keeps the type it was last set with; reading it
// as another type gives the caller's default.
//
// Saving. Save() writes at once. SaveSoon() only marks the values changed: a
// background thread writes them within kSaveSoonSeconds, at most one write
// per that interval, so frequent small changes (coins picked up in a run)
// neither block nor allocate on the caller's thread. A Save() covers any
// request still pending.
//
// When the profile cannot be kept (its file could not be read, so writing
// over it might destroy good data; or the folder refuses writes) the store
// goes on in memory, logs the problem once, and SaveProblem() says why, so
// the game can tell the player.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

namespace engine {

class PreferenceStore {
 public:
  static constexpr std::string_view kDefaultFileName = "profile.json";

  // Where the values of the last Load() came from.
  enum class LoadSource { Main, Backup, Defaults };

  static constexpr double kSaveSoonSeconds = 1.0;

  PreferenceStore() = default;
  // Writes a pending SaveSoon() request before going (the main store does so
  // at exit, before the libraries it needs are gone).
  ~PreferenceStore();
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
  // backup, else nothing (defaults). A damaged file is renamed aside and
  // reported. A file that cannot be read is reported and left as it is, and
  // saving stays off until the next Load() or Open().
  LoadSource Load();
  // Writes the values to disk; false when that failed. A failure is logged
  // once; the same failure again is not, until a save works again.
  bool Save();
  // Asks for a save on the background thread (see above).
  void SaveSoon();
  // Whether a SaveSoon() request has not been written yet.
  bool SavePending() const;
  // Why the profile is not being kept; empty while saves work.
  std::string SaveProblem() const;
  // Changes whenever SaveProblem() turns to a new problem; cheap to poll.
  unsigned saveProblemSerial() const { return problemSerial_.load(std::memory_order_acquire); }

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
  void SetProblemLocked(std::string problem);
  void StopWorker();
  void WorkerLoop();

  // Lock order: fileMutex_ (disk and the fields beside it) before mutex_.
  std::mutex fileMutex_;
  mutable std::mutex mutex_;
  std::map<std::string, Value, std::less<>> values_;
  std::filesystem::path folder_;
  std::string fileName_{kDefaultFileName};
  bool open_ = false;
  // True while the main file on disk is one this store wrote or verified; only
  // then may a save turn it into the backup.
  bool mainKnownGood_ = false;
  // Set by Load() when a file could not be read: saves are refused with this.
  std::string saveBlocked_;
  // The last save failure, logged once; cleared by a save that works.
  std::string lastSaveError_;
  std::string problem_;  // under mutex_
  std::atomic<unsigned> problemSerial_{0};

  // The background writer, started by the first SaveSoon().
  std::thread worker_;
  std::condition_variable wake_;
  bool savePending_ = false;  // under mutex_
  bool stopWorker_ = false;   // under mutex_
  bool workerClosed_ = false; // stopped for good (exit); under mutex_
  std::chrono::steady_clock::time_point lastWrite_{};
};

}  // namespace engine
