// PlayerData: the player's persistent profile. Every value lives under its own
// key in the preference store, is read lazily and cached, and every change is
// written through and saved at once so that nothing is lost if the game is
// killed. Cube ownership is one key holding a JSON object of owned ids.
// Two exceptions keep the frame free of disk writes: coins picked up during a
// run are saved in the background (at most once a second, and at once at the
// run's end, on pause and at quit), and a run's result is stored as one save.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "game/core/singleton.h"

namespace dapple {

class GameSession;

template <class T>
class PrefBackedValue {
 public:
  PrefBackedValue(std::string keyName, T defaultValue) : key(std::move(keyName)), defaultVal(std::move(defaultValue)) {}

  const T& val() {
    if (!cached) {
      _val = Read();
      cached = true;
    }
    return _val;
  }
  void set(T x) {
    _val = std::move(x);
    cached = true;
    Write(_val);
    engine::PreferenceStore::Main().Save();
  }
  // Writes x through to the store without saving: the caller saves once for
  // several values, so they reach the disk together or not at all.
  void stage(T x) {
    _val = std::move(x);
    cached = true;
    Write(_val);
  }
  // Writes x through and asks for a background save (see the file comment).
  void setSoon(T x) {
    stage(std::move(x));
    engine::PreferenceStore::Main().SaveSoon();
  }
  // Forget the cached value (the store was reloaded or reset).
  void Invalidate() { cached = false; }

  const std::string key;
  const T defaultVal;

 private:
  T Read() const;
  void Write(const T& x) const;
  T _val{};
  bool cached = false;
};

using PrefIntValue = PrefBackedValue<int>;
using PrefStrValue = PrefBackedValue<std::string>;

class PlayerData : public Singleton<PlayerData> {
 public:
  PrefIntValue coinCount{"coinCount", 0};
  PrefIntValue highestScore{"highest", 0};
  PrefIntValue freeCubeCount{"freeCubeCount", 0};
  PrefIntValue rated{"rated", 0};
  PrefIntValue gameCount{"gameCount", 0};
  PrefIntValue effectiveGameCount{"effectGameCount", 0};
  PrefStrValue activeCubeResId;
  PrefIntValue useRandomColorScheme{"useRandomColorScheme", 1};
  PrefIntValue userLanguage{"userLanguage", 10};
  PrefIntValue userLanguageSet{"userLanguageSet", 0};
  PrefIntValue soundConfig{"sound", 1};
  PrefIntValue musicConfig{"music", 1};
  PrefIntValue showControl{"showControl", 1};
  PrefIntValue trialCount{"trialCount", 0};
  PrefStrValue cubeBeforeTrial;
  PrefStrValue cubeOwnership{"cubeOwnership", "{}"};

  PlayerData();

  static inline const std::vector<int> freeCubePriceList = {20, 60, 150, 300, 600, 1200};
  int freeCubePrice();

  int lang() { return userLanguage.val(); }
  void setLang(int x) { userLanguage.set(x); }
  bool sound() { return soundConfig.val() == 1; }
  void setSound(bool on);
  bool music() { return musicConfig.val() == 1; }
  void setMusic(bool on);
  int adScore() { return _adScore.val(); }
  void setAdScore(int x) { _adScore.set(x < 0 ? 0 : x); }

  // Adds (or with a negative delta takes) coins, saturating at 0 and at the
  // largest balance an int holds instead of wrapping. `duringRun`: a pick-up,
  // saved in the background; otherwise (grants, rewards) saved at once.
  void AddCoins(int delta, bool duringRun = false);
  // Writes the run's coins still waiting for the background save at once
  // (the run is paused: nothing may be lost if the game is killed now).
  // Nothing is written when none are waiting.
  void SavePendingCoinsNow();

  bool HasCube(const std::string& resId);
  int ownedCount();
  void MarkCubeOwned(const std::string& resId);
  // Records a finished run: best score, effective and total game counts, in one save.
  void AddSessionResult(const GameSession& session);

  // The audio side listens here for the sound and music switches (volume 1 or 0).
  static inline std::function<void(float)> onSoundVolume;
  static inline std::function<void(float)> onMusicVolume;

 private:
  void LazyCubeOwnershipInit();
  PrefIntValue _adScore{"adScore", 0};
  bool ownershipBuilt_ = false;
  // Insertion order matters: the stored JSON lists members in the order added.
  std::vector<std::pair<std::string, bool>> ownership_;
};

}  // namespace dapple
