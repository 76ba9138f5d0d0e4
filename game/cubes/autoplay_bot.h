// AutoplayBot: a simple player for soak runs and benchmarks. It plays with
// the controls a player has and nothing else: the controller's left, right
// and forward presses, and the views' buttons clicked through the UI. It
// reads the map a few rows ahead, steers around trees, trunks, water and
// nail boards, goes for flowers, keys and waiting cubes. Between runs it goes
// through the screens the way a player does: waits out, skips or pays the
// continue offer, takes the free coins, buys a gift cube when it can and
// opens it, plays again and starts on the preview. It counts what it played
// for the app's exit summary.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/scene/component.h"
#include "game/map/int_vec2.h"
#include "game/map/map_dir.h"

namespace dapple {

class Cube;
class CubeController;
class GameManager;
class Map;
class StackableView;
class UIManager;

class AutoplayBot : public engine::Component {
 public:
  // --- Tuning ----------------------------------------------------------------
  static constexpr int kPlanRows = 8;               // rows ahead the bot reads
  static constexpr int kPlanColumns = 4;            // columns to each side
  static constexpr float kViewPatienceSeconds = 0.6f;  // a view is looked at this long before its button is pressed
  static constexpr float kStuckSeconds = 0.25f;     // an idle leader this long gets a new plan
  // Values of the plan: a row forward, and what lies on the way.
  static constexpr float kRowValue = 1.0f;
  static constexpr float kSideStepCost = 0.15f;
  static constexpr float kFlowerValue = 0.6f;
  static constexpr float kKeyValue = 1.5f;
  static constexpr float kChestValue = 1.5f;        // only with a key at hand
  static constexpr float kBoosterValue = 1.0f;
  static constexpr float kFriendValue = 3.0f;       // a waiting cube next to the cell
  static constexpr float kUnstableFloorValue = -0.5f;
  static constexpr float kDeadEndValue = -20.0f;    // per row not reached
  // Now and then the bot pauses, as a player does: in place or through the
  // dialog, in turn, and resumes through the same buttons.
  static constexpr float kPauseEverySeconds = 25.0f;  // of play
  static constexpr float kPauseHoldSeconds = 0.5f;    // real time paused

  // What the bot has played, for the app's exit line.
  struct Statistics {
    int runs = 0;           // "runs": runs started
    int rows = 0;           // "rows": forward rows gained over all runs
    int scoreBest = 0;      // "score_best": the best score of a run
    int friendsMax = 0;     // "friends_max": the largest friend queue seen
    int coins = 0;          // "coins": coins gained
    int boosters = 0;       // "boosters": boosters picked up
    int keys = 0;           // "keys": keys picked
    int pauses = 0;         // "pauses": pauses taken and resumed through the HUD
    int continues = 0;      // "continues": runs continued for coins
    int gifts = 0;          // "gifts": gift cubes bought on the end-of-run screen
    std::string end = "none";  // "end": how the last run ended: none, running, fell, died, exit
  };
  const Statistics& Stats() const { return stats_; }
  // Picked keys still in the world (flying, or lost on the way to the counter).
  int KeysAdrift() const;

  // When set, the bot's presses go through the input layer as a player's do
  // (and so into a recording): queued in its update and fed in at the start
  // of the next frame by FeedQueuedInput. Off, it calls the controls directly.
  bool playThroughInput = false;
  // The input stage of a frame: feeds the presses queued last frame into engine::Input.
  void FeedQueuedInput();

  void Update() override;

  // The move the bot makes next from `cell`: North, West or East.
  MapDir PlanFrom(IntVec2 cell) const;

 private:
  void ReleaseTap();
  void WatchRun();
  bool ClickThroughViews();
  // The button (path under the view, "." for the view itself) a player presses next; empty to wait.
  // The button to press on `top`, relative to it ("." for the view itself;
  // empty to wait). Valid until the next call.
  std::string_view NextButton(StackableView* top);
  void PlayRun();
  // True while a pause the bot took is on (nothing else is pressed then).
  bool PauseNowAndThen(StackableView* hud);
  // Presses the button at `path`: directly, or through the input layer when playThroughInput.
  bool Press(const std::string& path);
  void Tap(MapDir dir);
  // Whether the leader may enter `cell` and survive it.
  bool Passable(IntVec2 cell) const;
  float ValueOf(IntVec2 cell) const;
  // The leader has headed for `cell`. Whatever a cell of the leader's row
  // still seems to hold once it stood there (an item it could not take, a
  // tile kind left behind) is worth nothing more: such a lure would pull it
  // to and fro along the row for good.
  void MarkVisited(IntVec2 cell);
  bool Visited(IntVec2 cell) const;

  GameManager* gameManager();
  UIManager* uiManager();

  Statistics stats_;
  engine::Ref<GameManager> gameManager_;
  engine::Ref<UIManager> uiManager_;

  // Controls.
  void PressKey(MapDir dir, bool pressed);
  std::vector<std::pair<MapDir, bool>> queuedKeys_;  // presses for the next frame's input
  std::vector<engine::Vec2> queuedClicks_;           // window pixels
  MapDir heldTap_ = MapDir::None;  // a side or forward press to release next frame
  bool tapForward_ = false;
  IntVec2 plannedFrom_{0, 0};
  bool hasPlan_ = false;
  float idleSeconds_ = 0;
  // The pause buttons of the HUD last seen, with their paths.
  engine::Ref<StackableView> pauseHud_;
  std::string cleanPausePath_, pausePath_;
  int visitedRow_ = 0;              // the row of visitedColumns_
  std::vector<int> visitedColumns_;  // columns of that row the leader headed for
  // PlanFrom's scratch rows, kept so planning allocates nothing.
  mutable std::vector<const Cube*> planCubes_;
  mutable std::vector<float> planNext_, planBest_, planNorth_;

  // Views.
  engine::Ref<StackableView> watchedView_;
  float viewSeconds_ = 0;
  int viewChoice_ = -1;
  // The bot's own choices draw from a source of their own: drawing from the game's
  // would change the run, and a replay (which runs no bot) would part from its recording.
  engine::Random choices_{0x5EEDB07};
  std::string lastButton_;  // what the bot chose to do on the current view
  std::string pathScratch_;        // the path of the next press
  std::string backButtonScratch_;  // NextButton's answer when it is computed
  static constexpr float kTapSeconds = 0.1f;  // between presses on the same view

  // The run being watched.
  bool wasRunning_ = false;
  int runRows_ = 0;
  bool leaderSeen_ = false;
  std::string lastCause_ = "exit";
  int lastCoins_ = 0;
  bool coinsKnown_ = false;
  engine::Ref<engine::Object> lastBooster_;
  int lastKeyCount_ = 0;

  // Pauses.
  float playSeconds_ = 0;
  float pausedSeconds_ = 0;
  bool inPlacePause_ = false;
};

}  // namespace dapple
