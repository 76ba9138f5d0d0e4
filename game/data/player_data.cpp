/*
 * The player's settings, coins, cubes and run counts live in the preference store, reached through
 * the typed Read and Write below. Cube ownership is one JSON string, parsed on first use into a
 * list that answers later queries and is written back whole on a purchase. Coins earned during a
 * run are set with setSoon and reach the store later, at the latest with the save in
 * AddSessionResult if the run gets there.
 */
#include "game/data/player_data.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/session/game_session.h"
#include "game/cubes/cube_spec.h"

namespace dapple {
namespace {

// Stays at the maximum, since signed overflow is undefined in C++.
int SaturatingIncrement(int value) { return value < std::numeric_limits<int>::max() ? value + 1 : value; }

}  // namespace

template <>
int PrefBackedValue<int>::Read() const {
  return engine::PreferenceStore::Main().GetInt(key, defaultVal);
}
template <>
void PrefBackedValue<int>::Write(const int& x) const {
  engine::PreferenceStore::Main().SetInt(key, x);
}
template <>
std::string PrefBackedValue<std::string>::Read() const {
  return engine::PreferenceStore::Main().GetString(key, defaultVal);
}
template <>
void PrefBackedValue<std::string>::Write(const std::string& x) const {
  engine::PreferenceStore::Main().SetString(key, x);
}

PlayerData::PlayerData()
    : activeCubeResId("activeCubeResId", CubeSpec::defaultCube), cubeBeforeTrial("cubeBeforeTrial", CubeSpec::defaultCube) {}

int PlayerData::freeCubePrice() {
  // From the fifth count on the price stays at entry 5, so a count of 7 still reads that one. The
  // list needs at least six entries.
  const int index = std::clamp(freeCubeCount.val(), 0, 5);
  return freeCubePriceList[index];
}

void PlayerData::setSound(bool on) {
  soundConfig.set(on ? 1 : 0);
  // The callback may be unset; the setting is stored either way.
  if (onSoundVolume) onSoundVolume(on ? 1.0f : 0.0f);
}

void PlayerData::setMusic(bool on) {
  musicConfig.set(on ? 1 : 0);
  if (onMusicVolume) onMusicVolume(on ? 1.0f : 0.0f);
}

void PlayerData::LazyCubeOwnershipInit() {
  if (ownershipBuilt_) return;
  ownershipBuilt_ = true;
  const std::string text = cubeOwnership.val();
  engine::Log::Debug("cube ownership string: " + text);
  ownership_.clear();
  // With exceptions off, broken text gives a discarded value that is not an object, so the list
  // starts with just the default cube. ordered_json keeps the order of the keys in the text.
  const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text, nullptr, false);
  if (parsed.is_object()) {
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
      // Values of another type are skipped: {"cat": 1} does not grant the cat.
      if (it.value().is_boolean()) ownership_.emplace_back(it.key(), it.value().get<bool>());
    }
  }
  const bool hasDefault = std::any_of(ownership_.begin(), ownership_.end(),
                                      [](const auto& e) { return e.first == CubeSpec::defaultCube; });
  // Not written back: it reaches the store with the next purchase.
  if (!hasDefault) ownership_.emplace_back(CubeSpec::defaultCube, true);
}

bool PlayerData::HasCube(const std::string& resId) {
  LazyCubeOwnershipInit();
  for (const auto& [id, owned] : ownership_) {
    // An entry can hold false, so its flag decides, not its presence.
    if (id == resId) return owned;
  }
  return false;
}

int PlayerData::ownedCount() {
  LazyCubeOwnershipInit();
  return static_cast<int>(ownership_.size());
}

void PlayerData::MarkCubeOwned(const std::string& resId) {
  LazyCubeOwnershipInit();
  auto it = std::find_if(ownership_.begin(), ownership_.end(), [&](const auto& e) { return e.first == resId; });
  if (it == ownership_.end()) ownership_.emplace_back(resId, true);
  else it->second = true;
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  // Writes every entry, including a default cube that was added only in memory.
  for (const auto& [id, owned] : ownership_) j[id] = owned;
  cubeOwnership.set(j.dump());
}

void PlayerData::AddCoins(int delta, bool duringRun) {
  // Summed in 64 bits so that the clamp sees the true result: the int maximum plus 1 stays at the
  // maximum. Spending 50 from a balance of 30 leaves 0 and reports nothing.
  const int64_t sum = static_cast<int64_t>(coinCount.val()) + delta;
  const int balance = static_cast<int>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int>::max()));
  if (duringRun) coinCount.setSoon(balance);
  else coinCount.set(balance);
}

void PlayerData::SavePendingCoinsNow() {
  engine::PreferenceStore& store = engine::PreferenceStore::Main();
  if (store.SavePending()) store.Save();
}

void PlayerData::AddSessionResult(const GameSession& session) {
  // One save for all three, so a kill never leaves a half-recorded run; it
  // also writes the coins of the run still waiting for the background save.
  if (session.score > highestScore.val()) highestScore.stage(session.score);
  if (session.isEffectiveGame()) effectiveGameCount.stage(SaturatingIncrement(effectiveGameCount.val()));
  gameCount.stage(SaturatingIncrement(gameCount.val()));
  engine::PreferenceStore::Main().Save();
}

}  // namespace dapple
