// AudioClips: the search roots and the cache behind Load().
#include "engine/audio/audio_clips.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Turns resource paths into cached clips through one process-wide cache guarded by a mutex. A
// lookup checks the map and copies the roots under the lock, then probes the disk without it; Load
// also decodes unlocked and locks again to store the outcome. Failures are stored as null entries,
// so a known miss costs no disk access until a new root is added or the cache is cleared. The
// cache owns the clips; callers get raw pointers that hold until Add replaces the entry or Clear
// runs.
struct ClipCache {
  std::mutex mutex;
  std::vector<std::string> roots;
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;  // null entry: known failure
};

// Never destroyed: clips are Objects and must not outlive the object table at exit.
ClipCache& Cache() {
  static ClipCache* cache = new ClipCache();
  return *cache;
}

constexpr const char* kExtensions[] = {".wav", ".ogg"};

bool IsFile(const std::filesystem::path& p) {
  // The error_code overload makes a path that cannot be queried count as no file instead of
  // throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

// Candidate files for a resource path, in search order.
std::vector<std::filesystem::path> Candidates(const std::vector<std::string>& roots, std::string_view path) {
  std::vector<std::filesystem::path> out;
  const std::filesystem::path relative(path);
  if (relative.is_absolute()) {
    out.push_back(relative);
    return out;
  }
  const bool hasExtension = relative.has_extension();
  for (const std::string& root : roots) {
    const std::filesystem::path base = std::filesystem::path(root) / relative;
    // A dot in the name counts as an extension: "Cat.v2" tries Cat.v2, then Cat.v2.wav and
    // Cat.v2.ogg.
    if (hasExtension) out.push_back(base);
    for (const char* ext : kExtensions) {
      std::filesystem::path withExt = base;
      withExt += ext;
      out.push_back(withExt);
    }
  }
  return out;
}

}  // namespace

void AudioClips::AddSearchRoot(std::string folder) {
  ClipCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  // A repeated root returns before the purge below, so adding it again does not retry failed
  // paths.
  if (std::find(cache.roots.begin(), cache.roots.end(), folder) != cache.roots.end()) return;
  cache.roots.push_back(std::move(folder));
  // A root added later may hold what was missing before.
  for (auto it = cache.clips.begin(); it != cache.clips.end();) {
    it = it->second ? std::next(it) : cache.clips.erase(it);
  }
}

void AudioClips::ClearSearchRoots() {
  ClipCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  // Cached clips and failures stay, so Load still answers for paths it has seen.
  cache.roots.clear();
}

std::vector<std::string> AudioClips::SearchRoots() {
  ClipCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.roots;
}

bool AudioClips::Exists(std::string_view path) {
  ClipCache& cache = Cache();
  std::vector<std::string> roots;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (auto it = cache.clips.find(path); it != cache.clips.end()) return it->second != nullptr;
    roots = cache.roots;
  }
  for (const std::filesystem::path& candidate : Candidates(roots, path)) {
    // Existence is enough here: a file that cannot be decoded gives true until Load has tried it,
    // then false from its null entry.
    if (IsFile(candidate)) return true;
  }
  return false;
}

AudioClip* AudioClips::Load(std::string_view path) {
  ClipCache& cache = Cache();
  std::vector<std::string> roots;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (auto it = cache.clips.find(path); it != cache.clips.end()) return it->second.get();
    roots = cache.roots;
  }
  std::unique_ptr<AudioClip> clip;
  bool found = false;
  for (const std::filesystem::path& candidate : Candidates(roots, path)) {
    if (!IsFile(candidate)) continue;
    found = true;
    clip = AudioClip::Decode(candidate.string(), std::string(path));  // logs its own failure
    if (clip) AudioSystem::Main().PrepareClip(*clip);
    // The first existing file decides: a broken Cat.wav is cached as a failure even if Cat.ogg
    // lies beside it.
    break;
  }
  if (!found) {
    std::string searched;
    for (const std::string& root : roots) searched += (searched.empty() ? "" : ", ") + root;
    Log::Error("Audio clip '" + std::string(path) + "' not found (.wav/.ogg) under: " +
               (searched.empty() ? std::string("no search roots") : searched));
  }
  std::lock_guard<std::mutex> lock(cache.mutex);
  // Another thread may have stored this path while the lock was open. try_emplace then keeps that
  // entry and leaves this clip unmoved, to be destroyed after the lock is released, since the lock
  // was declared later.
  auto [it, inserted] = cache.clips.try_emplace(std::string(path), std::move(clip));
  return it->second.get();
}

AudioClip* AudioClips::Add(std::string path, std::unique_ptr<AudioClip> clip) {
  ClipCache& cache = Cache();
  std::unique_ptr<AudioClip> previous;
  AudioClip* raw = clip.get();
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    std::unique_ptr<AudioClip>& slot = cache.clips[std::move(path)];
    previous = std::move(slot);
    slot = std::move(clip);
  }
  return raw;  // `previous` dies outside the lock: its destructor talks to the audio system
}

void AudioClips::Clear() {
  ClipCache& cache = Cache();
  // Declared outside the locked block so that the clips are destroyed after the mutex is free.
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> old;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    old.swap(cache.clips);
  }
}

size_t AudioClips::CachedCount() {
  ClipCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  size_t n = 0;
  for (const auto& [path, clip] : cache.clips) n += clip ? 1 : 0;
  return n;
}

}  // namespace engine
