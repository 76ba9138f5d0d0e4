// App: the start-up steps of the game in one place, the main loop, and the
// shut-down. Each step logs what it does.
#pragma once

#include <memory>
#include <string>

#include "engine/app/command_line.h"
#include "engine/app/frame_loop.h"
#include "engine/core/random.h"
#include "engine/scene/scene.h"
#include "engine/ui/draw_list.h"

namespace engine {
class Window;
}

namespace dapple {

class AutoplayBot;
class ViewPreviewer;

class App {
 public:
  explicit App(engine::CommandLine options);
  ~App();

  // Returns the process exit code.
  int Run();

 private:
  bool StartUp();
  void ShutDown();
  void WireFrame();
  std::string ProfileFolder() const;

  engine::CommandLine options_;
  engine::Random seeded_;
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::Scene> scene_;
  std::unique_ptr<engine::FrameLoop> loop_;
  engine::UiDrawList uiDrawList_;
  bool headless_ = false;
  engine::Ref<AutoplayBot> bot_;
  engine::Ref<ViewPreviewer> previewer_;
};

}  // namespace dapple
