// What a change of the profile costs the thread that makes it: a coin picked
// up during a run (written through, saved in the background) against a
// write-through save at once (temp file, fsync, rename, folder sync).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"

namespace {

namespace fs = std::filesystem;

struct ScratchFolder {
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "dd-prefs-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

void BM_CoinChangeSavedInTheBackground(benchmark::State& state) {
  engine::Log::SetLevel(engine::LogLevel::Warning);
  ScratchFolder folder;
  engine::PreferenceStore store;
  store.Open(folder.path);
  int coins = 0;
  for (auto _ : state) {
    store.SetInt("coinCount", ++coins);
    store.SaveSoon();
  }
}
BENCHMARK(BM_CoinChangeSavedInTheBackground);

void BM_CoinChangeSavedAtOnce(benchmark::State& state) {
  engine::Log::SetLevel(engine::LogLevel::Warning);
  ScratchFolder folder;
  engine::PreferenceStore store;
  store.Open(folder.path);
  int coins = 0;
  for (auto _ : state) {
    store.SetInt("coinCount", ++coins);
    store.Save();
  }
}
BENCHMARK(BM_CoinChangeSavedAtOnce)->Iterations(200);

}  // namespace
