// ScriptRunner: plays a small text script of player actions, one per line,
// through the same input layer a player uses, and checks what the screens
// show. Lines (blank lines and lines starting with # are skipped):
//   wait SECONDS            let the game run (unscaled time)
//   wait until view NAME [SECONDS]
//                           let the game run until the top view is of type
//                           NAME; fails after SECONDS (default 10)
//   press KEY / release KEY a logical key: left right forward back confirm up down
//   tap X Y                 press the pointer at window pixels, release it
//                           on the next frame (as a finger does: a steering
//                           button sees the press in one frame)
//   drag X1 Y1 X2 Y2 SECONDS
//                           press the pointer at X1 Y1, move it evenly to
//                           X2 Y2 over SECONDS, release it there
//   click PATH              the same over the button at PATH: relative to
//                           the top view, else a scene path
//   expect view NAME        the top view is of type NAME
//   expect text PATH "TEXT" the label at PATH shows TEXT
//   screenshot FILE         write the last frame as PNG (windowed runs)
// The first failing line ends the script with its line number.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace dapple {

class ScriptRunner {
 public:
  struct Line {
    int number = 0;
    std::vector<std::string> words;  // the command and its arguments, quotes removed
    std::string text;                // as written
  };

  // Reads and checks the script; false with "FILE:LINE: reason" in `error`.
  bool Load(const std::string& path, std::string& error);
  bool Parse(const std::string& text, std::string& error);

  // Once per frame after the backend's input: runs lines until a wait.
  // `dt` is the frame's unscaled time.
  void Step(double dt);

  bool finished() const { return failed_ || next_ >= lines_.size(); }
  bool failed() const { return failed_; }
  // "script.txt:12: expect view PauseUI: the top view is InGameUI"
  const std::string& failure() const { return failure_; }
  int failedLine() const { return failedLine_; }

 private:
  // False (and the failure set) when the line failed.
  bool Run(const Line& line);
  bool Fail(const Line& line, const std::string& why);
  // True (and the wait over) once the top view is the one waited for.
  bool UntilMet();

  static constexpr double kUntilSeconds = 10;

  std::string path_ = "script";
  std::vector<Line> lines_;
  size_t next_ = 0;
  double waitLeft_ = 0;
  std::optional<engine::Vec2> releaseAt_;  // a pointer to lift on the next frame
  engine::Vec2 dragFrom_{0.0f}, dragTo_{0.0f};
  double dragSeconds_ = 0, dragLeft_ = 0;  // the drag under way, none at 0
  std::string untilView_;  // the view "wait until" waits for, empty when none
  double untilLeft_ = 0;
  bool failed_ = false;
  int failedLine_ = 0;
  std::string failure_;
};

}  // namespace dapple
