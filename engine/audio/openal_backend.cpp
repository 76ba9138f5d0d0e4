// The OpenAL Soft backend: one device and context, a fixed pool of sources,
// one buffer per clip, uploaded when the clip loads (or on its first play). Sounds are 2D (listener-relative,
// no distance falloff): the game mixes by volume, not by position.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Enough for a busy moment (steps, pick-ups, music, creature voices) on any device.
constexpr size_t kMaxSources = 32;

uint64_t ClipKey(const AudioClip& clip) {
  return (static_cast<uint64_t>(clip.id().generation) << 32) | clip.id().index;
}

class OpenAlBackend final : public AudioBackend {
 public:
  OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    slots_.reserve(kMaxSources);  // slots are handed out by pointer
    floatFormats_ = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    const ALCchar* deviceName = alcGetString(device_, ALC_ALL_DEVICES_SPECIFIER);
    if (!deviceName) deviceName = alcGetString(device_, ALC_DEVICE_SPECIFIER);
    Log::Info(std::string("Audio: OpenAL output on '") + (deviceName ? deviceName : "?") + "'");
  }

  ~OpenAlBackend() override {
    StopAll();
    for (Slot& s : slots_) alDeleteSources(1, &s.source);
    for (auto& [key, buffer] : buffers_) alDeleteBuffers(1, &buffer.name);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  std::string_view name() const override { return "openal"; }
  bool silent() const override { return false; }

  VoiceId Play(const AudioClip& clip, const VoiceSettings& settings) override {
    const ALuint buffer = BufferFor(clip);
    if (buffer == 0) return 0;
    Slot* slot = FreeSlot();
    if (!slot) {
      if (!warnedPoolFull_) Log::Warning("Audio: all sources busy with looping sounds; a sound was dropped");
      warnedPoolFull_ = true;
      return 0;
    }
    alGetError();
    alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(slot->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(slot->source, AL_POSITION, 0, 0, 0);
    alSourcef(slot->source, AL_ROLLOFF_FACTOR, 0);
    slot->clipKey = ClipKey(clip);
    slot->id = NextVoiceId();
    slot->paused = false;
    slot->startOrder = ++startCounter_;
    ApplyTo(*slot, settings);
    alSourcePlay(slot->source);
    if (alGetError() != AL_NO_ERROR) {
      Log::Warning("Audio: OpenAL could not play '" + clip.name() + "'");
      Recycle(*slot);
      return 0;
    }
    return slot->id;
  }

  void Stop(VoiceId voice) override {
    if (Slot* s = Find(voice)) Recycle(*s);
  }

  void SetPaused(VoiceId voice, bool paused) override {
    Slot* s = Find(voice);
    if (!s || s->paused == paused) return;
    if (paused) {
      alSourcePause(s->source);
    } else {
      alSourcePlay(s->source);
    }
    s->paused = paused;
  }

  void Apply(VoiceId voice, const VoiceSettings& settings) override {
    if (Slot* s = Find(voice)) ApplyTo(*s, settings);
  }

  VoiceState State(VoiceId voice) const override {
    const Slot* s = Find(voice);
    if (!s) return VoiceState::Stopped;
    if (s->paused) return VoiceState::Paused;
    ALint state = AL_STOPPED;
    alGetSourcei(s->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING ? VoiceState::Playing : VoiceState::Stopped;
  }

  double Offset(VoiceId voice) const override {
    const Slot* s = Find(voice);
    if (!s) return 0.0;
    ALfloat seconds = 0;
    alGetSourcef(s->source, AL_SEC_OFFSET, &seconds);
    return seconds;
  }

  bool Settings(VoiceId voice, VoiceSettings& out) const override {
    const Slot* s = Find(voice);
    if (s) out = s->settings;
    return s != nullptr;
  }

  void Update(double /*unscaledSeconds*/) override {
    for (Slot& s : slots_) {
      if (s.id != 0 && !s.paused && State(s.id) == VoiceState::Stopped) Recycle(s);
    }
  }

  bool Prepare(const AudioClip& clip) override { return BufferFor(clip) != 0; }

  void ReleaseClip(const AudioClip& clip) override {
    const uint64_t key = ClipKey(clip);
    auto it = buffers_.find(key);
    if (it == buffers_.end()) return;
    for (Slot& s : slots_) {
      if (s.id != 0 && s.clipKey == key) Recycle(s);
    }
    alDeleteBuffers(1, &it->second.name);
    buffers_.erase(it);
  }

  void StopAll() override {
    for (Slot& s : slots_) {
      if (s.id != 0) Recycle(s);
    }
  }

  size_t activeVoices() const override {
    size_t n = 0;
    for (const Slot& s : slots_) n += s.id != 0 ? 1 : 0;
    return n;
  }

 private:
  struct Slot {
    ALuint source = 0;
    VoiceId id = 0;  // 0: free
    uint64_t clipKey = 0;
    bool paused = false;
    uint64_t startOrder = 0;
    VoiceSettings settings;
  };
  struct Buffer {
    ALuint name = 0;
  };

  Slot* Find(VoiceId id) {
    if (id == 0) return nullptr;
    for (Slot& s : slots_) if (s.id == id) return &s;
    return nullptr;
  }
  const Slot* Find(VoiceId id) const { return const_cast<OpenAlBackend*>(this)->Find(id); }

  void ApplyTo(Slot& s, const VoiceSettings& settings) {
    s.settings = settings;
    alSourcef(s.source, AL_GAIN, std::max(0.0f, settings.gain));
    alSourcef(s.source, AL_PITCH, std::max(0.01f, settings.pitch));
    alSourcei(s.source, AL_LOOPING, settings.loop ? AL_TRUE : AL_FALSE);
  }

  void Recycle(Slot& s) {
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);
    s.id = 0;
    s.clipKey = 0;
    s.paused = false;
  }

  // A free source; a new one while the pool grows; else the oldest one-shot is cut.
  Slot* FreeSlot() {
    for (Slot& s : slots_) {
      if (s.id == 0) return &s;
      if (!s.paused && State(s.id) == VoiceState::Stopped) {
        Recycle(s);
        return &s;
      }
    }
    if (slots_.size() < kMaxSources) {
      ALuint source = 0;
      alGetError();
      alGenSources(1, &source);
      if (alGetError() == AL_NO_ERROR) {
        Slot& slot = slots_.emplace_back();
        slot.source = source;
        return &slot;
      }
    }
    Slot* oldest = nullptr;
    for (Slot& s : slots_) {
      if (!s.settings.loop && (!oldest || s.startOrder < oldest->startOrder)) oldest = &s;
    }
    if (oldest) Recycle(*oldest);
    return oldest;
  }

  ALuint BufferFor(const AudioClip& clip) {
    const uint64_t key = ClipKey(clip);
    if (auto it = buffers_.find(key); it != buffers_.end()) return it->second.name;
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    const bool stereo = clip.channels() == 2;
    const ALsizei rate = clip.sampleRate();
    if (clip.format() == SampleFormat::Float32 && floatFormats_) {
      const auto& data = clip.samplesFloat();
      alBufferData(buffer, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, data.data(),
                   static_cast<ALsizei>(data.size() * sizeof(float)), rate);
    } else if (clip.format() == SampleFormat::Float32) {
      std::vector<int16_t> converted(clip.samplesFloat().size());
      std::transform(clip.samplesFloat().begin(), clip.samplesFloat().end(), converted.begin(), [](float v) {
        return static_cast<int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
      });
      alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, converted.data(),
                   static_cast<ALsizei>(converted.size() * sizeof(int16_t)), rate);
    } else {
      const auto& data = clip.samples16();
      alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data.data(),
                   static_cast<ALsizei>(data.size() * sizeof(int16_t)), rate);
    }
    if (alGetError() != AL_NO_ERROR) {
      Log::Warning("Audio: OpenAL rejected the samples of '" + clip.name() + "'");
      alDeleteBuffers(1, &buffer);
      return 0;
    }
    buffers_[key] = Buffer{buffer};
    return buffer;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  bool floatFormats_ = false;
  bool warnedPoolFull_ = false;
  uint64_t startCounter_ = 0;
  std::vector<Slot> slots_;
  std::unordered_map<uint64_t, Buffer> buffers_;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateOpenAlBackend(std::string& failure) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    failure = "no output device could be opened";
    return nullptr;
  }
  // No effect sends: the game uses no effects, and every one of the library's
  // voices would carry mixing state for each send (most of a megabyte for two).
  const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    failure = "the OpenAL context could not be created";
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_unique<OpenAlBackend>(device, context);
}

}  // namespace engine
