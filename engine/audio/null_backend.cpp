// The silent backend: voices play for their clip's length (divided by pitch)
// in unscaled time, so logic waiting on a sound behaves as with a speaker.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/time.h"

namespace engine {

namespace {

class NullBackend final : public AudioBackend {
 public:
  // Room for a busy moment's voices from the start, so a sound in play never grows the list.
  NullBackend() { voices_.reserve(kVoiceRoom); }

  std::string_view name() const override { return "null"; }
  bool silent() const override { return true; }

  VoiceId Play(const AudioClip& clip, const VoiceSettings& settings) override {
    Voice v;
    v.id = NextVoiceId();
    v.clip = clip.id();
    v.length = clip.length();
    v.settings = settings;
    voices_.push_back(v);
    return v.id;
  }
  void Stop(VoiceId voice) override {
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
  }
  void SetPaused(VoiceId voice, bool paused) override {
    if (Voice* v = Find(voice)) v->paused = paused;
  }
  void Apply(VoiceId voice, const VoiceSettings& settings) override {
    if (Voice* v = Find(voice)) v->settings = settings;
  }
  VoiceState State(VoiceId voice) const override {
    const Voice* v = Find(voice);
    if (!v) return VoiceState::Stopped;
    return v->paused ? VoiceState::Paused : VoiceState::Playing;
  }
  double Offset(VoiceId voice) const override {
    const Voice* v = Find(voice);
    return v ? v->position : 0.0;
  }
  bool Settings(VoiceId voice, VoiceSettings& out) const override {
    const Voice* v = Find(voice);
    if (v) out = v->settings;
    return v != nullptr;
  }
  void Update(double unscaledSeconds) override {
    const double dt = std::max(0.0, unscaledSeconds);
    for (Voice& v : voices_) {
      if (v.paused) continue;
      v.position += dt * std::max(0.0f, v.settings.pitch);
      if (v.settings.loop && v.length > 0) {
        v.position = std::fmod(v.position, static_cast<double>(v.length));
      }
    }
    // The same tolerance as timed waits, so float frame times end a clip on the expected frame.
    std::erase_if(voices_, [](const Voice& v) { return !v.settings.loop && v.position + Time::kEpsilon >= v.length; });
  }
  // Silence needs only a clip's length.
  bool Prepare(const AudioClip& /*clip*/) override { return true; }
  void ReleaseClip(const AudioClip& clip) override {
    const ObjectId id = clip.id();
    std::erase_if(voices_, [id](const Voice& v) { return v.clip == id; });
  }
  void StopAll() override { voices_.clear(); }
  size_t activeVoices() const override { return voices_.size(); }

 private:
  struct Voice {
    VoiceId id = 0;
    ObjectId clip;
    double length = 0;
    double position = 0;
    VoiceSettings settings;
    bool paused = false;
  };
  Voice* Find(VoiceId id) {
    for (Voice& v : voices_) if (v.id == id) return &v;
    return nullptr;
  }
  const Voice* Find(VoiceId id) const { return const_cast<NullBackend*>(this)->Find(id); }

  static constexpr size_t kVoiceRoom = 64;
  std::vector<Voice> voices_;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateNullAudioBackend() { return std::make_unique<NullBackend>(); }

}  // namespace engine
