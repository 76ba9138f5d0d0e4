// PreferenceStore: typed values in memory, loaded from and saved to a ProfileFile.
#include "engine/prefs/preference_store.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/log.h"
#include "engine/prefs/profile_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each value is stored as a one-member object naming its type, so a key read
// back from disk keeps the type it was set with: {"coins": {"int": 5}}.
constexpr const char* kIntTag = "int";
constexpr const char* kFloatTag = "float";
constexpr const char* kStringTag = "string";

// Appends to the whole name instead of replacing the extension: "profile.json" becomes
// "profile.json.bak".
fs::path BackupPathFor(const fs::path& path) {
  fs::path backup = path;
  backup += ".bak";
  return backup;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace

PreferenceStore& PreferenceStore::Main() {
  static PreferenceStore store;
  return store;
}

// The thread must be joined before worker_ is destroyed, because destroying a joinable std::thread
// terminates the program.
PreferenceStore::~PreferenceStore() { StopWorker(); }

// Stops the writer for good, then writes a request it left behind on the calling thread. A second
// call finds no joinable thread and returns at once.
void PreferenceStore::StopWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!worker_.joinable()) return;
    stopWorker_ = true;
  }
  wake_.notify_all();
  // Joined without mutex_ held: the worker needs that mutex to leave its wait, so holding it here
  // would deadlock.
  worker_.join();
  bool pending = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Read only after the join, when the worker can no longer clear the flag by saving.
    pending = savePending_;
    stopWorker_ = false;
    workerClosed_ = true;
  }
  if (pending) Save();
}

// The caller holds mutex_. The serial moves only on a change to a non-empty text: "", A, A, "", A
// raises it twice, since repeating A or clearing it does not count.
void PreferenceStore::SetProblemLocked(std::string problem) {
  if (problem == problem_) return;
  problem_ = std::move(problem);
  if (!problem_.empty()) problemSerial_.fetch_add(1, std::memory_order_acq_rel);
}

std::string PreferenceStore::SaveProblem() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return problem_;
}

bool PreferenceStore::Open(const fs::path& folder, std::string_view fileName) {
  {
    // Both mutexes are released before Load() below, which takes them itself; std::mutex cannot be
    // locked twice by one thread.
    std::lock_guard<std::mutex> fileLock(fileMutex_);
    std::lock_guard<std::mutex> lock(mutex_);
    // Stays false until the folder proves usable, so after a failed Open the values remain in
    // memory and Save() refuses to write.
    open_ = false;
    mainKnownGood_ = false;
    saveBlocked_.clear();
    lastSaveError_.clear();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
      const std::string why = "cannot use profile folder " + Quoted(folder) + ": " +
                              (ec ? ec.message() : std::string("not a folder"));
      Log::Error("PreferenceStore: " + why + "; values will not be saved");
      SetProblemLocked(why);
      return false;
    }
    SetProblemLocked({});
    folder_ = folder;
    fileName_ = fileName.empty() ? std::string(kDefaultFileName) : std::string(fileName);
    open_ = true;
    // Left by a save that was cut short; never a file anyone reads.
    const fs::path main = folder_ / fileName_;
    ::unlink(ProfileFile::TempPathFor(main).c_str());
    ::unlink(ProfileFile::TempPathFor(BackupPathFor(main)).c_str());
  }
  Load();
  return true;
}

bool PreferenceStore::IsOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

fs::path PreferenceStore::FilePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_ ? folder_ / fileName_ : fs::path();
}

// Tries the main file, then the backup, and holds both mutexes throughout, so no getter sees a
// half-filled table and no save runs in between.
PreferenceStore::LoadSource PreferenceStore::Load() {
  std::lock_guard<std::mutex> fileLock(fileMutex_);
  std::lock_guard<std::mutex> lock(mutex_);
  values_.clear();
  mainKnownGood_ = false;
  saveBlocked_.clear();
  // A request made for the old values is dropped with them.
  savePending_ = false;
  if (!open_) {
    Log::Warning("PreferenceStore: Load before Open; using defaults");
    return LoadSource::Defaults;
  }
  const fs::path mainPath = folder_ / fileName_;
  const fs::path backupPath = BackupPathFor(mainPath);

  // Turns a verified payload into values; entries of an unknown form, and
  // numbers the type cannot hold, are skipped.
  auto adopt = [&](const std::string& payload, const fs::path& from) {
    int skipped = 0;
    try {
      json values = json::parse(payload);
      if (!values.is_object()) {
        Log::Warning("PreferenceStore: " + Quoted(from) + " holds no value table; using defaults");
        return;
      }
      for (auto& [key, entry] : values.items()) {
        // A bare {"coins": 5} or an entry with two type tags is counted as skipped, not guessed
        // at.
        if (!entry.is_object() || entry.size() != 1) {
          ++skipped;
          continue;
        }
        const auto only = entry.begin();
        const std::string& tag = only.key();
        const json& value = only.value();
        // The parser keeps non-negative integers as unsigned and negative ones as signed, hence
        // two branches: 5 goes to the second, -5 to this one. 3000000000 exceeds int and is
        // skipped.
        if (tag == kIntTag && value.is_number_integer() && !value.is_number_unsigned() &&
            value.get<int64_t>() >= std::numeric_limits<int>::min() &&
            value.get<int64_t>() <= std::numeric_limits<int>::max()) {
          values_[key] = static_cast<int>(value.get<int64_t>());
        } else if (tag == kIntTag && value.is_number_unsigned() &&
                   value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())) {
          values_[key] = static_cast<int>(value.get<uint64_t>());
        } else if (tag == kFloatTag && value.is_number() && std::isfinite(value.get<double>()) &&
                   std::fabs(value.get<double>()) <= std::numeric_limits<float>::max()) {
          // A double past float's range would turn into infinity here and be lost at the next save.
          values_[key] = static_cast<float>(value.get<double>());
        } else if (tag == kStringTag && value.is_string()) {
          values_[key] = value.get<std::string>();
        } else {
          ++skipped;
        }
      }
    } catch (const json::exception& e) {
      Log::Warning("PreferenceStore: " + Quoted(from) + " could not be read as values (" + e.what() +
                   "); using what was read before it");
    }
    if (skipped > 0) {
      Log::Warning("PreferenceStore: " + Quoted(from) + " has " + std::to_string(skipped) +
                   " entries of an unknown form; skipped them");
    }
  };
  // Sets the text that makes Save() refuse and that SaveProblem() returns.
  auto block = [&](const fs::path& path, const std::string& problem) {
    saveBlocked_ = "could not read " + Quoted(path) + " (" + problem + ")";
    SetProblemLocked(saveBlocked_);
    Log::Error("PreferenceStore: " + saveBlocked_ +
               "; left it untouched and will not save over it: progress is not kept this session");
  };

  ProfileFile::ReadResult main = ProfileFile::Read(mainPath);
  if (main.status == ProfileFile::Status::Ok) {
    adopt(main.payload, mainPath);
    // Set only on this path. After loading the backup it stays false, so the next save does not
    // treat the main file as fit to replace that backup.
    mainKnownGood_ = true;
    SetProblemLocked({});
    return LoadSource::Main;
  }
  if (main.status == ProfileFile::Status::Unreadable) block(mainPath, main.problem);
  fs::path mainAside;
  // A damaged file is moved away, while an unreadable one stays in place, since its content may
  // still be good.
  if (main.status == ProfileFile::Status::Damaged) mainAside = ProfileFile::SetAside(mainPath);

  // Read even when the main file is unreadable: the player gets the backup's values, but saving
  // stays blocked.
  ProfileFile::ReadResult backup = ProfileFile::Read(backupPath);
  std::string outcome;
  LoadSource source = LoadSource::Defaults;
  if (backup.status == ProfileFile::Status::Ok) {
    adopt(backup.payload, backupPath);
    outcome = "loaded the backup " + Quoted(backupPath);
    source = LoadSource::Backup;
  } else if (backup.status == ProfileFile::Status::Unreadable) {
    // Keeps the main file's reason when both files are unreadable.
    if (saveBlocked_.empty()) block(backupPath, backup.problem);
    outcome = "the backup cannot be read either; starting with defaults";
  } else if (backup.status == ProfileFile::Status::Damaged) {
    fs::path backupAside = ProfileFile::SetAside(backupPath);
    Log::Warning("PreferenceStore: backup file " + Quoted(backupPath) + " is damaged (" + backup.problem + "); " +
                 (backupAside.empty() ? std::string("could not move it aside") : "kept it as " + Quoted(backupAside)));
    outcome = "the backup is damaged too; starting with defaults";
  } else {
    outcome = "no backup; starting with defaults";
  }

  if (main.status == ProfileFile::Status::Damaged) {
    Log::Warning("PreferenceStore: profile file " + Quoted(mainPath) + " is damaged (" + main.problem + "); " +
                 (mainAside.empty() ? std::string("could not move it aside") : "kept it as " + Quoted(mainAside)) +
                 "; " + outcome);
  } else if (main.status == ProfileFile::Status::Unreadable) {
    Log::Warning("PreferenceStore: profile file " + Quoted(mainPath) + " cannot be read; " + outcome);
  } else if (source == LoadSource::Backup) {
    // An Ok main file has already returned and the two cases above took the bad ones, so here it
    // can only be missing.
    Log::Warning("PreferenceStore: profile file " + Quoted(mainPath) + " is missing; " + outcome);
  } else if (backup.status == ProfileFile::Status::Missing) {
    // Neither file exists, as on a first start, so this is information and not a warning.
    Log::Info("PreferenceStore: no profile at " + Quoted(mainPath) + " yet; starting with defaults");
  }
  // Damage alone does not stop saving, so only a block leaves a problem standing.
  if (saveBlocked_.empty()) SetProblemLocked({});
  return source;
}

// Holds fileMutex_ from snapshot to finished write, so an older snapshot can never land on top of
// a newer one. mutex_ is held only to copy the values and to record the result, so getters and
// setters do not wait for the disk.
bool PreferenceStore::Save() {
  std::lock_guard<std::mutex> fileLock(fileMutex_);
  std::string payload;
  fs::path mainPath;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared under the same lock as the snapshot: a SaveSoon() after this point marks a new
    // request, so its change is not lost. A failed write does not set it again.
    savePending_ = false;
    if (!open_) {
      Log::Error("PreferenceStore: Save before Open; nothing written");
      return false;
    }
    if (!saveBlocked_.empty()) {
      // Reported once by Load(); writing now could destroy the unread profile.
      return false;
    }
    json values = json::object();
    for (const auto& [key, value] : values_) {
      json entry = json::object();
      // Value has three alternatives, so what is neither int nor float must be a string. Floats
      // widen to double without loss and narrow back to the same float in Load().
      if (const int* i = std::get_if<int>(&value)) entry[kIntTag] = *i;
      else if (const float* f = std::get_if<float>(&value)) entry[kFloatTag] = *f;
      else entry[kStringTag] = std::get<std::string>(value);
      values[key] = std::move(entry);
    }
    // The same dump settings ProfileFile::Decode uses to check the checksum;
    // invalid UTF-8 in a string is stored as U+FFFD rather than failing the save.
    payload = values.dump(-1, ' ', false, json::error_handler_t::replace);
    mainPath = folder_ / fileName_;
  }
  std::string error;
  // mainKnownGood_ is read without mutex_, which works because every place that writes it also
  // holds fileMutex_.
  const bool ok = ProfileFile::WriteAtomically(mainPath, BackupPathFor(mainPath), mainKnownGood_,
                                               ProfileFile::Encode(payload), error);
  std::lock_guard<std::mutex> lock(mutex_);
  // Recorded for failures too, so the worker does not retry a refusing disk faster than its
  // interval.
  lastWrite_ = std::chrono::steady_clock::now();
  if (!ok) {
    // Compares the text, so a different error is logged even while saving keeps failing.
    if (error != lastSaveError_) {
      Log::Error("PreferenceStore: could not save " + Quoted(mainPath) + ": " + error +
                 "; progress is not being kept (not repeated for each save)");
      lastSaveError_ = error;
    }
    SetProblemLocked("could not save " + Quoted(mainPath) + ": " + error);
    return false;
  }
  if (!lastSaveError_.empty()) {
    Log::Info("PreferenceStore: saving " + Quoted(mainPath) + " works again");
    lastSaveError_.clear();
  }
  SetProblemLocked({});
  // The main file is now this store's own output, so the next save may turn it into the backup.
  mainKnownGood_ = true;
  return true;
}

void PreferenceStore::SaveSoon() {
  bool startedMain = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The pending request already covers this change, because values are read when the write
    // starts, not when it is requested.
    if (savePending_) return;
    savePending_ = true;
    // The thread starts on first use; once the writer has been closed, no new one is started.
    if (!worker_.joinable() && !workerClosed_) {
      worker_ = std::thread([this] { WorkerLoop(); });
      startedMain = this == &Main();
    }
  }
  wake_.notify_one();
  if (startedMain) {
    // The main store is a static that outlives the crypto library's own
    // clean-up at exit; stop its writer (and write what is pending) before
    // that: handlers registered now run before those registered earlier.
    static const bool registered = [] {
      ProfileFile::Sha256Hex({});  // makes sure the library is set up, so its clean-up comes later
      return std::atexit([] { Main().StopWorker(); }) == 0;
    }();
    (void)registered;
  }
}

// Turns false when Save() takes its snapshot, so false does not mean the disk write has finished.
bool PreferenceStore::SavePending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return savePending_;
}

// Merges requests into spaced writes. After a write at 10.0 s, a request at 10.3 s is written at
// 11.0 s with all changes made until then; a request at 15 s is written at once. mutex_ is held
// except while waiting or saving.
void PreferenceStore::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return savePending_ || stopWorker_; });
    // Leaves even with a request pending; StopWorker() writes it after the join.
    if (stopWorker_) return;
    // At most one write per interval: wait out the rest of it (a stop cuts it short).
    const auto due = lastWrite_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(kSaveSoonSeconds));
    // True only for a stop. The predicate ignores savePending_, so a new request does not shorten
    // the wait.
    if (wake_.wait_until(lock, due, [this] { return stopWorker_; })) return;
    if (!savePending_) continue;  // a Save() on another thread took care of it
    // Save() locks fileMutex_ and then mutex_, so calling it with mutex_ held would deadlock.
    lock.unlock();
    Save();
    lock.lock();
  }
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The map's std::less<> comparator lets find take the string_view without building a
  // std::string.
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // get_if gives null for another type, so nothing is converted: a key set as float yields the
  // default here.
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* value = std::get_if<float>(&it->second);
  return value ? *value : defaultValue;
}

// Returns a copy, because a reference into the map could be changed by another thread once the
// lock is gone.
std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) { Set(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) {
  // The key's earlier value, if any, stays as it was.
  if (!std::isfinite(value)) {
    Log::Warning("PreferenceStore: refusing a non-finite float for key '" + std::string(key) + "'");
    return;
  }
  Set(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

// Replaces the whole variant, so a key may change type. Only memory changes; the caller must still
// ask for a save. The key string is built only for a new key.
void PreferenceStore::Set(std::string_view key, Value value) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) values_.emplace(std::string(key), std::move(value));
  else it->second = std::move(value);
}

bool PreferenceStore::HasKey(std::string_view key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_.find(key) != values_.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

// The file keeps the old values until the next save.
void PreferenceStore::DeleteAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  values_.clear();
}

}  // namespace engine

namespace engine {

std::map<std::string, PreferenceStore::Value, std::less<>> PreferenceStore::Values() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_;
}

}  // namespace engine
