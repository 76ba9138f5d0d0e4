// GameSession: the counters of one run, made afresh by every preparation.
#pragma once

namespace dapple {

class GameSession {
 public:
  GameSession();

  int score = 0;
  int prevHighestScore = 0;
  bool showContinueAD = false;

  int keyCount() const { return keyCount_; }
  // Dispatches "GE_KeyCountChanged" only when the value changes.
  void setKeyCount(int value);

  int globalFrogCount() const { return globalFrogCount_; }
  void setGlobalFrogCount(int value) { globalFrogCount_ = value < 0 ? 0 : value; }

  // The profile's coin balance: reading reads it, writing writes and saves it.
  int coinCount() const;
  void setCoinCount(int value);

  bool isEffectiveGame() const { return score > 14; }

 private:
  int keyCount_ = 0;
  int globalFrogCount_ = 0;
};

}  // namespace dapple
