// Dapple Dash: start-up. Parses the flags, sets up the engine's services,
// loads the first scene and runs the frame loop until the player quits or the
// requested number of frames has run.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/command_line.h"
#include "engine/app/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"

using namespace engine;

namespace {

nlohmann::json Summary(const FrameStats& stats) {
  std::vector<float> ms = stats.updateMs;
  double mean = 0, median = 0, max = 0;
  if (!ms.empty()) {
    mean = std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size();
    std::sort(ms.begin(), ms.end());
    median = ms[ms.size() / 2];
    max = ms.back();
  }
  nlohmann::json j;
  j["frames"] = stats.frames;
  j["sim_seconds"] = std::round(stats.simSeconds * 1000.0) / 1000.0;
  j["update_ms_mean"] = std::round(mean * 1000.0) / 1000.0;
  j["update_ms_median"] = std::round(median * 1000.0) / 1000.0;
  j["update_ms_max"] = std::round(max * 1000.0) / 1000.0;
  return j;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine options;
  std::string error;
  if (!options.Parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
    std::fprintf(stderr, "dappledash: %s\n%s", error.c_str(), CommandLine::Usage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(CommandLine::Usage().c_str(), stdout);
    return 0;
  }
  LogLevel level = LogLevel::Info;
  Log::ParseLevel(options.logLevel, level);
  Log::SetLevel(level);

  Random seeded(options.seed.value_or(0));
  if (options.seed) {
    Random::SetGlobal(&seeded);
    Log::Info("[App] Random source seeded with " + std::to_string(*options.seed));
  }
  Time::Reset();
  Time::SetTargetFrameRate(60);

  Scene scene;
  Scene::SetActive(&scene);
  FrameLoop loop(scene);
  loop.SetRecordTimings(options.frames.has_value());
  scene.LoadScene(options.scene);
  scene.EndFrame();

  const auto frameStart = std::chrono::steady_clock::now();
  auto last = frameStart;
  int frame = 0;
  while (!options.frames || frame < *options.frames) {
    double dt;
    if (options.dt) {
      dt = *options.dt;
    } else {
      const auto now = std::chrono::steady_clock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
      if (frame == 0) dt = 1.0 / 60;
    }
    loop.Step(dt);
    ++frame;
    if (!options.frames && !options.dt) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  if (options.frames) std::cout << Summary(loop.stats()).dump() << std::endl;
  scene.Clear();
  Random::SetGlobal(nullptr);
  return 0;
}
