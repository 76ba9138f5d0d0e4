/*
 * Plays the game by itself, turning the state of the run and of the top screen into presses while
 * it gathers statistics. Each Update lets go of the last tap, samples the run, then either answers
 * an open screen or steers, so an open screen holds steering back. Steering plans from the
 * leader's cell and taps at most one direction. With playThroughInput set, presses wait in queues
 * until FeedQueuedInput turns them into input events; otherwise they go straight to the controller
 * and the UI. PlanFrom is const but works in member buffers, so two plans must not overlap.
 */
#include "game/cubes/autoplay_bot.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/input/input.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/session/game_manager.h"
#include "game/session/game_session.h"
#include "game/core/global.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_controller.h"
#include "game/data/player_data.h"
#include "game/map/map.h"
#include "game/map/map_utils.h"
#include "game/presentation/utils.h"
#include "game/ui/coin_ui.h"
#include "game/ui/continue_ui.h"
#include "game/ui/end_game_ui.h"
#include "game/ui/gift_ui.h"
#include "game/ui/preview_ui.h"
#include "game/ui/in_game_ui.h"
#include "game/ui/pause_ui.h"
#include "game/actors/booster.h"
#include "game/actors/key.h"
#include "engine/physics/collider.h"
#include "game/ui/ui_manager.h"

namespace dapple {

namespace {

// Minus infinity survives any finite sum, so a blocked way north stays blocked however much the
// side steps towards it collect, and it loses every comparison with a real value.
constexpr float kNoWay = -std::numeric_limits<float>::infinity();

// The plan's picture of the cells ahead: what each holds and whether a cube stands there.
struct Window {
  // Borrows the caller's vector, so its capacity carries over from plan to plan; the vector must
  // outlive the window.
  explicit Window(std::vector<const Cube*>& storage) : cubes(storage) {}
  IntVec2 origin;  // the cell of row 0, column 0
  int columns = 0;
  int rows = 0;
  std::vector<const Cube*>& cubes;
  bool Contains(IntVec2 c) const {
    return c.x >= origin.x && c.x < origin.x + columns && c.y >= origin.y && c.y < origin.y + rows;
  }
  // Cells are stored row by row from origin: with 9 columns, the cell 3 columns right and 2 rows
  // up is at 2 * 9 + 3 = 21. Outside the window the answer is null, the same as for a cell without
  // a cube.
  const Cube* CubeAt(IntVec2 c) const {
    if (!Contains(c)) return nullptr;
    return cubes[static_cast<size_t>((c.y - origin.y) * columns + (c.x - origin.x))];
  }
};

}  // namespace

GameManager* AutoplayBot::gameManager() {
  if (!gameManager_) {
    if (engine::Scene* scene = gameObject()->scene()) gameManager_ = scene->FindObjectOfType<GameManager>(true);
  }
  return gameManager_.Get();
}

UIManager* AutoplayBot::uiManager() {
  if (!uiManager_) {
    if (engine::Scene* scene = gameObject()->scene()) uiManager_ = scene->FindObjectOfType<UIManager>(true);
  }
  return uiManager_.Get();
}

void AutoplayBot::Update() {
  // Comes first so that a tap from the previous Update ends before a new one can begin. WatchRun
  // follows ahead of the early return, so statistics go on while a screen is open.
  ReleaseTap();
  WatchRun();
  if (ClickThroughViews()) return;
  PlayRun();
}

// --- Controls --------------------------------------------------------------------

void AutoplayBot::PressKey(MapDir dir, bool pressed) {
  if (playThroughInput) {
    queuedKeys_.emplace_back(dir, pressed);
    return;
  }
  CubeController* controller = CubeController::Inst();
  if (dir == MapDir::West) pressed ? controller->OnLeftDown() : controller->OnLeftUp();
  if (dir == MapDir::East) pressed ? controller->OnRightDown() : controller->OnRightUp();
  if (dir == MapDir::North) pressed ? controller->OnForwardDown() : controller->OnForwardUp();
}

void AutoplayBot::FeedQueuedInput() {
  for (const auto& [dir, pressed] : queuedKeys_) {
    const engine::Key key = dir == MapDir::West ? engine::Key::Left
                            : dir == MapDir::East ? engine::Key::Right
                                                  : engine::Key::Forward;
    engine::Input::FeedKey(key, pressed);
  }
  for (const engine::Vec2& at : queuedClicks_) {
    // Press and release are fed as a pair in this order, to make one complete click at the same
    // point. Clearing both queues afterwards keeps an event from being fed twice.
    engine::Input::FeedPointer(engine::PointerEvent::Type::Press, at);
    engine::Input::FeedPointer(engine::PointerEvent::Type::Release, at);
  }
  queuedKeys_.clear();
  queuedClicks_.clear();
}

void AutoplayBot::Tap(MapDir dir) {
  PressKey(dir, true);
  if (dir == MapDir::North) tapForward_ = true;
  // Remembered so that ReleaseTap, at the start of the next Update, knows which key to let go.
  heldTap_ = dir;
}

void AutoplayBot::ReleaseTap() {
  if (heldTap_ == MapDir::None) return;
  if (heldTap_ == MapDir::West || heldTap_ == MapDir::East) PressKey(heldTap_, false);
  if (tapForward_) PressKey(MapDir::North, false);
  heldTap_ = MapDir::None;
  tapForward_ = false;
}

// --- Statistics ------------------------------------------------------------------

void AutoplayBot::WatchRun() {
  const int balance = PlayerData::Inst()->coinCount.val();
  // Only rises count, so spending never lowers the total: balances of 10, 25, 5 and 8 add 15 + 3 =
  // 18. The first reading merely sets the baseline, or the saved balance would count as earned.
  if (coinsKnown_ && balance > lastCoins_) stats_.coins += balance - lastCoins_;
  lastCoins_ = balance;
  coinsKnown_ = true;

  GameManager* manager = gameManager();
  const bool running = manager && manager->gameRunning;
  // True only on the first Update of a run. Everything kept per run is reset here, while the
  // totals in stats_ carry on.
  if (running && !wasRunning_) {
    ++stats_.runs;
    runRows_ = 0;
    leaderSeen_ = false;
    lastCause_ = "exit";
    stats_.end = "running";
    hasPlan_ = false;
    visitedColumns_.clear();
    // A row is at most a window wide: room for all its columns before play.
    visitedColumns_.reserve(32);
    // A frame's presses: a few keys down and up at most.
    queuedKeys_.reserve(8);
    // Starts from the keys already held, so that only those gained during the run are counted.
    lastKeyCount_ = manager->session ? manager->session->keyCount() : 0;
    playSeconds_ = 0;
  }
  // lastCause_ is kept up to date while the run lasts, because the leader may be gone by the time
  // the run is seen to have ended.
  if (!running && wasRunning_) stats_.end = lastCause_;
  wasRunning_ = running;
  if (!running) return;

  CubeController* controller = CubeController::Inst();
  if (const GameSession* session = manager->session.get()) {
    stats_.scoreBest = std::max(stats_.scoreBest, session->score);
    if (session->keyCount() > lastKeyCount_) stats_.keys += session->keyCount() - lastKeyCount_;
    lastKeyCount_ = session->keyCount();
  }
  // A booster is counted once however many frames it is carried, since it is compared with the
  // last one counted.
  if (Booster* carried = controller->booster.Get(); carried && carried != lastBooster_.Get()) {
    ++stats_.boosters;
    lastBooster_ = carried;
  }
  stats_.friendsMax = std::max(stats_.friendsMax, static_cast<int>(controller->friends.size()));
  const Cube* leader = controller->leaderCube.Get();
  if (!leader) {
    // A leader destroyed without falling was killed.
    if (leaderSeen_ && lastCause_ == "exit") lastCause_ = "died";
    return;
  }
  leaderSeen_ = true;
  if (leader->IsFalling()) {
    lastCause_ = "fell";
    return;
  }
  if (leader->IsDead()) {
    lastCause_ = "died";
    return;
  }
  // A living leader resets the cause, so a death that was followed by a continue does not name the
  // end of the run.
  lastCause_ = "exit";
  // Progress is measured from the start row, 30, and only a new furthest row adds to it: on row 42
  // with runRows_ at 10, rows is 12 and 2 are added. Walking back and forth adds nothing.
  const int rows = Utils::RoundToInt(leader->transform().position()).y - Global::startPos.y;
  if (rows > runRows_) {
    stats_.rows += rows - runRows_;
    runRows_ = rows;
  }
}

int AutoplayBot::KeysAdrift() const {
  engine::Scene* scene = gameObject()->scene();
  if (!scene) return 0;
  int adrift = 0;
  for (const Key* key : scene->FindObjectsOfType<Key>()) {
    // A picked key has its trigger off until it is placed again.
    const auto* trigger = key->GetComponentInChildren<engine::Collider>(true);
    if (trigger && !trigger->enabled() && key->gameObject()->activeInHierarchy()) ++adrift;
  }
  return adrift;
}

// --- Between runs ------------------------------------------------------------------

bool AutoplayBot::ClickThroughViews() {
  UIManager* ui = uiManager();
  UIStack* stack = ui ? ui->stack.Get() : nullptr;
  StackableView* top = stack && !stack->empty() ? stack->topView() : nullptr;
  // A different view on top restarts the waiting time and forgets the choice made for the last
  // offer. Without this, a second ContinueUI would inherit the decision of the first.
  if (top != watchedView_.Get()) {
    watchedView_ = top;
    viewSeconds_ = 0;
    viewChoice_ = -1;
  }
  if (!top || dynamic_cast<InGameUI*>(top)) return false;
  // Like a player, look at the screen a moment first; a press that does not land is tried again later.
  viewSeconds_ += engine::Time::unscaledDeltaTime();
  if (viewSeconds_ < kViewPatienceSeconds || !top->interactive()) return true;
  const std::string_view button = NextButton(top);
  if (button.empty()) return true;  // waiting, as a player may
  // Winds the timer back by kTapSeconds only, so if the same view stays on top the next press
  // follows after that shorter wait instead of the full patience.
  viewSeconds_ = kViewPatienceSeconds - kTapSeconds;
  // Built in a reused buffer: the bot taps every few frames while a screen shows.
  std::string& path = pathScratch_;
  path = top->gameObject()->Path();
  if (button != ".") {
    path += '/';
    path += button;
  }
  if (button != lastButton_) engine::Log::Info("[Autoplay] presses " + path);
  lastButton_ = button;
  bool landed = Press(path);
  // A direct click on the continue button counts only if it closed the view, otherwise a refused
  // purchase would add to the statistics. A queued click has not reached the view yet, so this
  // test cannot be applied to it.
  if (landed && !playThroughInput && button == "dialog/coinContBar" && !top->popped()) landed = false;
  if (landed) {
    // Both are chosen only when the coins are there, so the press buys.
    if (button == "dialog/coinContBar") ++stats_.continues;
    if (button == "bannerLayout/cubeForCoinsBar") ++stats_.gifts;
  }
  return true;
}

// Answers with a path relative to the view: "." is the view itself and an empty string means wait.
// The result is a string_view, so a name built here has to live in a member, as backButtonScratch_
// does.
std::string_view AutoplayBot::NextButton(StackableView* top) {
  PlayerData* profile = PlayerData::Inst();
  if (dynamic_cast<PreviewUI*>(top)) return "startButton";
  if (dynamic_cast<PauseUI*>(top)) return "dialog/yesBar";  // back to the run
  if (dynamic_cast<ContinueUI*>(top)) {
    // Decided once per offer: continue for coins when they are there (now and then), else skip or wait it out.
    if (viewChoice_ < 0) viewChoice_ = choices_.Range(0, 4);
    if (profile->coinCount.val() >= ContinueUI::kContinuePrice && viewChoice_ < 2) return "dialog/coinContBar";
    if (viewChoice_ == 3) return "";  // lets the countdown run out
    return "dialog/skipButton";
  }
  if (auto* end = dynamic_cast<EndGameUI*>(top)) {
    if (!end->offersShown) return "";
    engine::GameObject* free = end->freeCoinsBar.Get();
    // The offers are tried in order: free coins until their limit, then a cube if the balance
    // covers its price, and the play button only when neither applies.
    if (free && free->activeInHierarchy() && end->freeCoinClick < end->freeCoinMax) return "bannerLayout/freeCoinsBar";
    engine::GameObject* enough = end->enoughCoins.Get();
    if (enough && enough->activeInHierarchy() && profile->coinCount.val() >= profile->freeCubePrice())
      return "bannerLayout/cubeForCoinsBar";
    return "playButton";
  }
  if (auto* gift = dynamic_cast<GiftUI*>(top)) {
    if (!gift->opened) return ".";  // taps the box open
    return "startButton";
  }
  if (auto* coins = dynamic_cast<CoinUI*>(top)) return coins->payoutDone ? "Start" : "";
  // Any other screen (the new cube's share card, a hint): leave it the way the back key would.
  if (engine::FocusScope* scope = top->gameObject()->GetComponent<engine::FocusScope>()) {
    if (engine::GameObject* back = scope->backButton.Get()) {
      const std::string root = top->gameObject()->Path() + "/";
      const std::string path = back->Path();
      // ClickThroughViews puts the view's path in front again, so it is cut off here: for view
      // "A/B" and button "A/B/x/back" the result is "x/back". A back button outside the view does
      // not match, and the bot waits.
      if (path.rfind(root, 0) == 0) {
        backButtonScratch_.assign(path, root.size());
        return backButtonScratch_;
      }
    }
  }
  return "";
}

// --- Playing ---------------------------------------------------------------------

bool AutoplayBot::Press(const std::string& path) {
  if (!playThroughInput) return engine::UiSystem::Main().ClickButton(path);
  engine::GameObject* target = gameObject()->scene()->Find(path);
  if (!target || !target->activeInHierarchy()) return false;
  // A finger on the button's centre, next frame: every press of the bot is an input event.
  const engine::UiPlacement placement = engine::RectTransform::PlacementOf(*target);
  // The centre is converted to window coordinates, which the pointer events use. The true returned
  // below means the click is queued, not that a button has taken it.
  queuedClicks_.push_back(placement.toWindow.Apply(placement.rect.center()));
  return true;
}

// Returns true when PlayRun must not steer in this frame, because a pause is on or has just been
// asked for.
bool AutoplayBot::PauseNowAndThen(StackableView* hud) {
  // The HUD's buttons' paths are built once per HUD, not at every press in the run.
  if (pauseHud_.Get() != hud) {
    pauseHud_ = engine::Ref<StackableView>(hud);
    const std::string hudPath = hud->gameObject()->Path();
    cleanPausePath_ = hudPath + "/cleanPauseButton";
    pausePath_ = hudPath + "/pauseButton";
  }
  if (inPlacePause_) {
    // Unscaled time keeps counting even when the game's time scale is zero. The same button ends
    // the pause; if that press fails, the time stays above the limit and the next Update tries
    // again.
    pausedSeconds_ += engine::Time::unscaledDeltaTime();
    if (pausedSeconds_ < kPauseHoldSeconds) return true;
    if (Press(cleanPausePath_)) {
      inPlacePause_ = false;
      ++stats_.pauses;
    }
    return inPlacePause_;
  }
  playSeconds_ += engine::Time::deltaTime();
  if (playSeconds_ < kPauseEverySeconds || heldTap_ != MapDir::None) return false;
  // Reset before the press, so a pause that could not be opened is tried again only after another
  // full interval.
  playSeconds_ = 0;
  pausedSeconds_ = 0;
  // In turn: in place, then the dialog (which ClickThroughViews continues).
  if (stats_.pauses % 2 == 0) {
    inPlacePause_ = Press(cleanPausePath_);
    return inPlacePause_;
  }
  if (Press(pausePath_)) {
    ++stats_.pauses;
    return true;
  }
  return false;
}

void AutoplayBot::PlayRun() {
  GameManager* manager = gameManager();
  if (!manager || !manager->gameRunning) return;
  if (UIManager* ui = uiManager()) {
    // Steering buttons are pressed only while the in-game view is on top.
    UIStack* stack = ui->stack.Get();
    if (!stack || stack->empty() || !dynamic_cast<InGameUI*>(stack->topView())) return;
    if (PauseNowAndThen(stack->topView())) return;
  }
  CubeController* controller = CubeController::Inst();
  Cube* leader = controller->leaderCube.Get();
  if (!leader || leader->IsFallingOrDead() || !controller->map) return;

  const IntVec2 from = controller->CellOf(leader);
  MarkVisited(from);
  // Standing still with moves queued is not idle: those moves are still to come, and planning now
  // would start from a cell the leader is about to leave.
  const bool idle = leader->IsIdle() && controller->QueuedMoveCount(leader) == 0;
  idleSeconds_ = idle ? idleSeconds_ + engine::Time::deltaTime() : 0.0f;
  // Plan once per cell the leader heads for, and again when it stands still
  // (a move was refused, or the group waits for its first press).
  const bool stuck = idleSeconds_ >= kStuckSeconds;
  if (hasPlan_ && from == plannedFrom_ && !stuck) return;
  if (heldTap_ != MapDir::None) return;  // one press at a time
  // Starting the count again gives the new plan its own kStuckSeconds to take effect before the
  // leader is judged stuck once more.
  idleSeconds_ = 0;
  plannedFrom_ = from;
  hasPlan_ = true;

  const MapDir dir = PlanFrom(from);
  if (dir == MapDir::West || dir == MapDir::East) {
    Tap(dir);  // a side press also starts a waiting group
  } else if (!controller->controlStarted) {
    Tap(MapDir::North);
  }
}

// Judges the tile alone; cubes standing on it are handled by the planner. A carried booster stands
// in for the leader's skill only for cutting trees and for bridging, while the Ghost, NailStomper
// and Herbivore cases need the leader's own skill.
bool AutoplayBot::Passable(IntVec2 cell) const {
  const CubeController* controller = CubeController::Inst();
  Map* map = controller->map.Get();
  const Cube* leader = controller->leaderCube.Get();
  if (!map || !leader) return false;
  const CubeSkill skill = leader->skill();
  const bool cuts = skill == CubeSkill::TreeStomper || controller->boosterSkill == CubeSkill::TreeStomper;
  const bool bridges = skill == CubeSkill::BridgeBuilder || controller->boosterSkill == CubeSkill::BridgeBuilder;
  switch ((*map)[cell].tileType) {
    case TileType::TREE: return cuts || skill == CubeSkill::Ghost;
    case TileType::TRUNK: return skill == CubeSkill::Ghost;
    // Without the matching skill, nails are accepted only when the leader has more than one hp.
    case TileType::NAIL_BOARD: return skill == CubeSkill::NailStomper || leader->hp > 1;
    case TileType::SHOOTER_FLOWER: return skill == CubeSkill::Herbivore;
    default: break;
  }
  return bridges || !map->IsHollowAt(cell);
}

void AutoplayBot::MarkVisited(IntVec2 cell) {
  // Only one row is remembered, so stepping to another row empties the list. That is enough to
  // stop the leader from pacing between columns of the same row for a reward already passed.
  if (cell.y != visitedRow_) {
    visitedRow_ = cell.y;
    visitedColumns_.clear();
  }
  if (!Visited(cell)) visitedColumns_.push_back(cell.x);
}

bool AutoplayBot::Visited(IntVec2 cell) const {
  return cell.y == visitedRow_ &&
         std::find(visitedColumns_.begin(), visitedColumns_.end(), cell.x) != visitedColumns_.end();
}

float AutoplayBot::ValueOf(IntVec2 cell) const {
  const CubeController* controller = CubeController::Inst();
  Map* map = controller->map.Get();
  if (!map) return 0;
  switch ((*map)[cell].tileType) {
    case TileType::FLOWER: return kFlowerValue;
    case TileType::KEY: return kKeyValue;
    case TileType::BOOSTER_AXE:
    case TileType::BOOSTER_LOG: return kBoosterValue;
    case TileType::UNSTABLE_FLOOR:
    case TileType::UNSTABLE_FLOOR_SHAKING: return kUnstableFloorValue;
    case TileType::CHEST: {
      const GameManager* manager = GameManager::Exists() ? GameManager::Inst() : nullptr;
      // A chest draws the leader only while a key is held; without one it is worth 0, like plain
      // ground.
      const bool hasKey = manager && manager->session && manager->session->keyCount() > 0;
      return hasKey ? kChestValue : 0.0f;
    }
    default: return 0;
  }
}

// Works back from the furthest planned row to the leader's own, finding for each column the best
// total still to be had from there. In each row the path may walk sideways and then step north.
// Only the direction of the first move is returned.
MapDir AutoplayBot::PlanFrom(IntVec2 cell) const {
  const CubeController* controller = CubeController::Inst();
  const Cube* leader = controller->leaderCube.Get();
  if (!controller->map || !leader) return MapDir::North;

  // The cubes in and around the window: they block a cell, and waiting ones are worth a detour.
  Window window(planCubes_);
  // One spare column on each side and two spare rows ahead let worth() see the neighbours of the
  // outermost planned cells. With kPlanColumns at 3, 7 columns would be planned and 9 looked up.
  window.origin = cell - IntVec2(kPlanColumns + 1, 0);
  window.columns = 2 * kPlanColumns + 3;
  window.rows = kPlanRows + 2;
  window.cubes.resize(static_cast<size_t>(window.columns * window.rows));
  for (int r = 0; r < window.rows; ++r) {
    for (int c = 0; c < window.columns; ++c) {
      const IntVec2 at = window.origin + IntVec2(c, r);
      window.cubes[static_cast<size_t>(r * window.columns + c)] = MapUtils::GetObj<Cube>(at.ToVector3(0.5f));
    }
  }
  auto inGroup = [controller, leader](const Cube* cube) {
    if (cube == leader) return true;
    return std::any_of(controller->friends.begin(), controller->friends.end(),
                       [cube](const engine::Ref<Cube>& f) { return f.Get() == cube; });
  };
  auto enterable = [&](IntVec2 at) {
    const Cube* there = window.CubeAt(at);
    // The leader's own cell must stay enterable, or its cube would block the paths that start
    // there. Falling or dead cubes are ignored, while living friends block like any other cube.
    if (there && there != leader && !there->IsFallingOrDead()) return false;
    return Passable(at);
  };
  auto worth = [&](IntVec2 at) {
    float value = ValueOf(at);
    for (IntVec2 step : {IntVec2(0, 1), IntVec2(0, -1), IntVec2(-1, 0), IntVec2(1, 0)}) {
      const Cube* there = window.CubeAt(at + step);
      if (there && !there->IsFallingOrDead() && !inGroup(there)) value += kFriendValue;
    }
    // Been there: only its dangers still count.
    return Visited(at) ? std::min(value, 0.0f) : value;
  };

  // best[r][c]: what the rest of the plan is worth standing on column c of row r.
  const int width = 2 * kPlanColumns + 1;
  const int left = cell.x - kPlanColumns;
  std::vector<float>& next = planNext_;
  std::vector<float>& best = planBest_;
  std::vector<float>& north = planNorth_;
  // Zero for every column beyond the last planned row, so the furthest step north is worth just
  // its row and the cell it enters.
  next.assign(static_cast<size_t>(width), 0.0f);
  best.assign(static_cast<size_t>(width), 0.0f);
  int firstChoice = cell.x;
  for (int r = kPlanRows - 1; r >= 0; --r) {
    const int y = cell.y + r;
    north.assign(static_cast<size_t>(width), kNoWay);
    for (int i = 0; i < width; ++i) {
      const IntVec2 ahead(left + i, y + 1);
      if (enterable(ahead)) north[static_cast<size_t>(i)] = kRowValue + worth(ahead) + next[static_cast<size_t>(i)];
    }
    for (int i = 0; i < width; ++i) {
      const IntVec2 here(left + i, y);
      // The value of having no way on, scaled by the rows still unplanned: with 8 planned rows,
      // the factor is 2 at r = 6 and 7 at r = 1. Cells that cannot be entered keep it as their
      // result.
      best[static_cast<size_t>(i)] = kDeadEndValue * static_cast<float>(kPlanRows - r);
      if (r > 0 && !enterable(here)) continue;
      // In the leader's row only its own column is a starting point; the others are reached
      // through the sideways walk below.
      if (r == 0 && here.x != cell.x) continue;
      // Stay in this column, or walk sideways along the row first; nearer columns win ties.
      float chosen = north[static_cast<size_t>(i)];
      int choice = here.x;
      for (int sign : {-1, 1}) {
        float along = 0;
        for (int k = 1; i + sign * k >= 0 && i + sign * k < width; ++k) {
          const IntVec2 side(here.x + sign * k, y);
          // A blocked cell ends the walk on this side, since whatever lies beyond it cannot be
          // reached along this row.
          if (!enterable(side)) break;
          // Adds up over the cells walked: two steps, the second onto a cell worth 5, make 5 - 2 *
          // kSideStepCost, to which the step north from there is added.
          along += worth(side) - kSideStepCost;
          const float value = along + north[static_cast<size_t>(i + sign * k)];
          // Strictly greater, so equal values keep the current column or the nearer one, and
          // between equal sides west, which is tried first.
          if (value > chosen) {
            chosen = value;
            choice = side.x;
          }
        }
      }
      if (chosen > best[static_cast<size_t>(i)]) best[static_cast<size_t>(i)] = chosen;
      // When nothing beats being stuck at once, the leader's own column is kept, which makes the
      // answer North.
      if (r == 0) firstChoice = chosen == kNoWay || chosen < kDeadEndValue * kPlanRows ? cell.x : choice;
    }
    // Row r becomes the "next" row for r - 1. The old values left in best do no harm, as each one
    // is overwritten before it is read.
    next.swap(best);
  }
  // The chosen column may be several steps away, but one step is enough, because PlayRun plans
  // again from the next cell: from column 2 a choice of 5 gives East.
  if (firstChoice < cell.x) return MapDir::West;
  if (firstChoice > cell.x) return MapDir::East;
  return MapDir::North;
}

}  // namespace dapple
