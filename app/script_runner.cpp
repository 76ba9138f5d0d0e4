/*
 * Turns a text script into timed input events and screen checks. Parse splits and checks the whole
 * text up front, so Run can index words and convert numbers without testing them again. Step first
 * settles what an earlier line left pending (a lift, a drag, a view wait, a plain wait), then runs
 * further lines until one needs time or fails. That pending state lives in releaseAt_, dragLeft_,
 * untilView_ and waitLeft_, which Run sets and Step uses up. Fail makes finished() true, which
 * ends the script.
 */
#include "app/script_runner.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/ui/ui_manager.h"

namespace dapple {
namespace {

// Splits on spaces; "double quoted" words may hold spaces (\" and \\ escape).
bool SplitWords(const std::string& text, std::vector<std::string>& out, std::string& error) {
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') {
      ++i;
      continue;
    }
    // A quote counts only at the start of a word, and its closing quote ends the word: "a"b gives
    // a and b, while a"b stays one word. An empty pair of quotes gives an empty word.
    std::string word;
    if (text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        const char c = text[i++];
        // The bounds test stops a backslash at the end of the line from reading past it; the quote
        // then counts as not closed.
        if (c == '\\' && i < text.size()) {
          word += text[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          word += c;
        }
      }
      if (!closed) {
        error = "a quote is not closed";
        return false;
      }
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') word += text[i++];
    }
    out.push_back(word);
  }
  return true;
}

bool ToNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // The number must use up the whole text, so "1.5s" fails, and so do "inf", "nan" and an
  // overflowing "1e999".
  return end == text.c_str() + text.size() && std::isfinite(out);
}

StackableView* TopView() {
  engine::Scene* scene = engine::Scene::Active();
  UIManager* ui = scene ? scene->FindObjectOfType<UIManager>(true) : nullptr;
  UIStack* stack = ui ? ui->stack.Get() : nullptr;
  return stack ? stack->topView() : nullptr;
}

// PATH relative to the top view first, then as a scene path.
engine::GameObject* Resolve(const std::string& path) {
  // An inactive match under the top view is passed over, and the path is then tried on the scene.
  if (StackableView* top = TopView()) {
    if (engine::GameObject* o = top->gameObject()->Find(path); o && o->activeInHierarchy()) return o;
  }
  engine::Scene* scene = engine::Scene::Active();
  return scene ? scene->Find(path) : nullptr;
}

}  // namespace

bool ScriptRunner::Load(const std::string& path, std::string& error) {
  // Stored before parsing because the error texts built in Parse and Fail begin with it.
  path_ = path;
  std::ifstream in(path);
  if (!in) {
    error = "cannot open script '" + path + "'";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), error);
}

bool ScriptRunner::Parse(const std::string& text, std::string& error) {
  lines_.clear();
  next_ = 0;
  std::istringstream in(text);
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    Line line;
    line.number = number;
    line.text = raw;
    std::string why;
    if (!SplitWords(raw, line.words, why)) {
      error = path_ + ":" + std::to_string(number) + ": " + why;
      return false;
    }
    if (line.words.empty() || line.words[0].starts_with("#")) continue;
    const std::vector<std::string>& w = line.words;
    const std::string& c = w[0];
    double number_ = 0;
    engine::Key key;
    bool ok = true;
    // Tested before the plain "wait", which would read "until" as a number and reject the line.
    // The size tests come first so that w[2] and w[4] exist when read.
    if (c == "wait" && w.size() >= 2 && w[1] == "until") {
      ok = (w.size() == 4 || w.size() == 5) && w[2] == "view" &&
           (w.size() == 4 || (ToNumber(w[4], number_) && number_ > 0));
    } else if (c == "wait") ok = w.size() == 2 && ToNumber(w[1], number_) && number_ >= 0;
    else if (c == "press" || c == "release") ok = w.size() == 2 && engine::KeyFromName(w[1], key);
    else if (c == "tap") ok = w.size() == 3 && ToNumber(w[1], number_) && ToNumber(w[2], number_);
    else if (c == "drag") {
      ok = w.size() == 6;
      for (size_t i = 1; ok && i < 6; ++i) ok = ToNumber(w[i], number_);
      // After the loop number_ holds the last word, so only the duration must be above zero;
      // coordinates may be negative.
      ok = ok && number_ > 0;
    }
    else if (c == "click" || c == "screenshot") ok = w.size() == 2;
    else if (c == "expect") ok = (w.size() == 3 && w[1] == "view") || (w.size() == 4 && w[1] == "text");
    else ok = false;
    if (!ok) {
      error = path_ + ":" + std::to_string(number) + ": cannot read '" + raw + "'";
      return false;
    }
    lines_.push_back(std::move(line));
  }
  return true;
}

// Returns false in every case, so Run can record the reason and stop in one return statement.
bool ScriptRunner::Fail(const Line& line, const std::string& why) {
  failed_ = true;
  failedLine_ = line.number;
  failure_ = path_ + ":" + std::to_string(line.number) + ": " + line.text + ": " + why;
  return false;
}

// Has a side effect: a match clears untilView_, which is what ends the wait. With no top view the
// wait goes on.
bool ScriptRunner::UntilMet() {
  StackableView* top = TopView();
  if (top && top->TypeName() == untilView_) {
    untilView_.clear();
    return true;
  }
  return false;
}

void ScriptRunner::Step(double dt) {
  // Comes before anything else, so a press and its release fall in different frames. The rest of
  // this step still runs, and the next line can follow in the same frame.
  if (releaseAt_) {
    engine::Input::FeedPointer(engine::PointerEvent::Type::Release, *releaseAt_);
    releaseAt_.reset();
  }
  if (dragLeft_ > 0) {
    // The finger moves evenly from its start to its end, one step a frame.
    dragLeft_ -= dt;
    // Half a frame of slack absorbs rounding. A 0.1 second drag at 0.02 a frame moves to 0.2, 0.4,
    // 0.6 and 0.8 of the way, then the fifth step goes to dragTo_ exactly.
    if (dragLeft_ > dt * 0.5) {
      const float done = static_cast<float>(1.0 - dragLeft_ / dragSeconds_);
      engine::Input::FeedPointer(engine::PointerEvent::Type::Move, dragFrom_ + (dragTo_ - dragFrom_) * done);
      return;
    }
    dragLeft_ = 0;
    engine::Input::FeedPointer(engine::PointerEvent::Type::Move, dragTo_);
    releaseAt_ = dragTo_;  // lifted on the next frame, after the last move
    return;
  }
  // The view is checked before time is taken off, so one that appears in the last frame still
  // counts.
  if (!untilView_.empty() && !UntilMet()) {
    untilLeft_ -= dt;
    if (untilLeft_ > dt * 0.5) return;
    StackableView* top = TopView();
    // next_ already points past the waiting line, hence the - 1.
    Fail(lines_[next_ - 1], "the top view is still " + (top ? top->TypeName() : std::string("none")));
    return;
  }
  if (waitLeft_ > 0) {
    waitLeft_ -= dt;
    // Half a frame of slack, so "wait 1" at 60 frames a second is 60 frames, not 61.
    if (waitLeft_ > dt * 0.5) return;
    waitLeft_ = 0;
  }
  // Lines that need no time share one frame. "wait 0" leaves waitLeft_ at zero, so the loop goes
  // straight on.
  while (!finished()) {
    const Line& line = lines_[next_++];
    if (!Run(line)) return;
    if (releaseAt_ || dragLeft_ > 0) return;
    // Checked at once, so a view that is already on top costs no frame.
    if (!untilView_.empty() && !UntilMet()) return;
    if (waitLeft_ > 0) return;
  }
}

bool ScriptRunner::Run(const Line& line) {
  const std::vector<std::string>& w = line.words;
  const std::string& c = w[0];
  if (c == "wait" && w[1] == "until") {
    untilView_ = w[3];
    untilLeft_ = w.size() == 5 ? std::strtod(w[4].c_str(), nullptr) : kUntilSeconds;
    return true;
  }
  if (c == "wait") {
    waitLeft_ = std::strtod(w[1].c_str(), nullptr);
    return true;
  }
  if (c == "press" || c == "release") {
    engine::Key key;
    // The result can be ignored because Parse accepted the same name; key has no value until this
    // call sets it.
    engine::KeyFromName(w[1], key);
    engine::Input::FeedKey(key, c == "press");
    return true;
  }
  if (c == "tap") {
    const engine::Vec2 at(std::strtof(w[1].c_str(), nullptr), std::strtof(w[2].c_str(), nullptr));
    engine::Input::FeedPointer(engine::PointerEvent::Type::Press, at);
    releaseAt_ = at;
    return true;
  }
  if (c == "drag") {
    const auto at = [&](size_t i) { return std::strtof(w[i].c_str(), nullptr); };
    dragFrom_ = engine::Vec2(at(1), at(2));
    dragTo_ = engine::Vec2(at(3), at(4));
    // dragSeconds_ keeps the full length for working out the fraction done, while dragLeft_ counts
    // down from the next step on.
    dragSeconds_ = dragLeft_ = std::strtod(w[5].c_str(), nullptr);
    engine::Input::FeedPointer(engine::PointerEvent::Type::Press, dragFrom_);
    return true;
  }
  if (c == "click") {
    engine::GameObject* target = Resolve(w[1]);
    if (!target) return Fail(line, "no active object there");
    const engine::UiPlacement placement = engine::RectTransform::PlacementOf(*target);
    const engine::Vec2 center = placement.toWindow.Apply(placement.rect.center());
    // A button still sliding in from the edge is out of a finger's reach.
    const engine::Renderer& screen = engine::Renderer::Main();
    // A screen size of zero skips this check. The right and bottom edges are outside: at width
    // 1280, x = 1279.5 passes and 1280 fails.
    if (screen.screenWidth() > 0 && screen.screenHeight() > 0 &&
        (center.x < 0 || center.y < 0 || center.x >= screen.screenWidth() || center.y >= screen.screenHeight())) {
      return Fail(line, "its middle is outside the window");
    }
    const engine::UiSystem::Hit hit = engine::UiSystem::Main().HitTest(center);
    engine::Selectable* own = target->GetComponent<engine::Selectable>();
    if (!own) return Fail(line, "it is no button");
    // The hit must belong to the Selectable on the target itself, so a path to a label inside a
    // button does not pass. Interactability is asked first, so a disabled button is not reported
    // as covered.
    if (hit.selectable != own) {
      return Fail(line, !own->IsInteractable() ? "the button is not interactable"
                        : hit.object            ? "'" + hit.object->Path() + "' is on top of it"
                                                : "nothing there takes the pointer");
    }
    // Through the input layer like a finger, so a recording holds the click too.
    engine::Input::FeedPointer(engine::PointerEvent::Type::Press, center);
    releaseAt_ = center;
    return true;
  }
  if (c == "expect" && w[1] == "view") {
    StackableView* top = TopView();
    // With no top view the name is "none", so "expect view none" passes then.
    const std::string name = top ? top->TypeName() : std::string("none");
    if (name != w[2]) return Fail(line, "the top view is " + name);
    return true;
  }
  if (c == "expect" && w[1] == "text") {
    engine::GameObject* target = Resolve(w[2]);
    if (!target) return Fail(line, "no active object there");
    const engine::Text* label = target->GetComponent<engine::Text>();
    if (!label) return Fail(line, "it has no text");
    if (label->text != w[3]) return Fail(line, "it shows \"" + label->text + "\"");
    return true;
  }
  if (c == "screenshot") {
    // A failed capture only warns, so the same script can run headless to its end.
    if (engine::Renderer::Main().CaptureScreenshot(w[1])) engine::Log::Info("[Script] screenshot " + w[1]);
    else engine::Log::Warning("[Script] no screenshot in a headless run: " + w[1]);
    return true;
  }
  // Parse rejects unknown commands, so a new one needs a check there and a branch here.
  return Fail(line, "unknown command");
}

}  // namespace dapple
