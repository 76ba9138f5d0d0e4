// The OpenAL Soft backend: one device and context, a fixed pool of sources,
// one buffer per clip, uploaded when the clip loads (or on its first play). Sounds are 2D (listener-relative,
// no distance falloff): the game mixes by volume, not by position.
// A streamed clip (the music) has no buffer of its own: its source plays a
// short queue of small buffers that Update refills from the file, so a long
// sound costs a fraction of a second of PCM instead of all of it.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/pcm_stream.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Enough for a busy moment (steps, pick-ups, music, creature voices) on any device.
constexpr size_t kMaxSources = 32;
// A streamed voice's queue: four pieces of 8192 frames, about three quarters
// of a second ahead at 44.1 kHz, far more than a slow frame takes.
constexpr int kStreamBuffers = 4;
constexpr size_t kStreamPieceFrames = 8192;

uint64_t ClipKey(const AudioClip& clip) {
  return (static_cast<uint64_t>(clip.id().generation) << 32) | clip.id().index;
}

class OpenAlBackend final : public AudioBackend {
 public:
  OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    slots_.reserve(kMaxSources);  // slots are handed out by pointer
    piece_.resize(kStreamPieceFrames * AudioClip::kMaxChannels * sizeof(float));
    floatFormats_ = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    const ALCchar* deviceName = alcGetString(device_, ALC_ALL_DEVICES_SPECIFIER);
    if (!deviceName) deviceName = alcGetString(device_, ALC_DEVICE_SPECIFIER);
    Log::Info(std::string("Audio: OpenAL output on '") + (deviceName ? deviceName : "?") + "'");
  }

  ~OpenAlBackend() override {
    StopAll();
    for (Slot& s : slots_) {
      alDeleteSources(1, &s.source);
      if (s.stream) alDeleteBuffers(kStreamBuffers, s.stream->buffers);
    }
    for (auto& [key, buffer] : buffers_) alDeleteBuffers(1, &buffer.name);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  std::string_view name() const override { return "openal"; }
  bool silent() const override { return false; }

  VoiceId Play(const AudioClip& clip, const VoiceSettings& settings) override {
    if (clip.streamed()) return PlayStreamed(clip, settings);
    const ALuint buffer = BufferFor(clip);
    if (buffer == 0) return 0;
    Slot* slot = FreeSlotOrWarn();
    if (!slot) return 0;
    alGetError();
    alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
    return StartVoice(*slot, clip, settings, "play");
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
    // A stream that ran dry before its end is started again by the next Update.
    if (state != AL_PLAYING && s->stream && s->stream->file.open() && !s->stream->ended) return VoiceState::Playing;
    return state == AL_PLAYING ? VoiceState::Playing : VoiceState::Stopped;
  }

  double Offset(VoiceId voice) const override {
    const Slot* s = Find(voice);
    if (!s) return 0.0;
    if (s->stream && s->stream->file.open()) {
      // The source counts from the first buffer still queued.
      ALint queued = 0;
      alGetSourcei(s->source, AL_SAMPLE_OFFSET, &queued);
      const StreamState& st = *s->stream;
      double frames = static_cast<double>(st.framesPlayed + static_cast<uint64_t>(std::max(queued, 0)));
      if (st.clipFrames > 0) frames = std::fmod(frames, static_cast<double>(st.clipFrames));
      return st.sampleRate > 0 ? frames / st.sampleRate : 0.0;
    }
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
      if (s.id != 0 && !s.paused && s.stream && s.stream->file.open()) Refill(s);
      if (s.id != 0 && !s.paused && State(s.id) == VoiceState::Stopped) Recycle(s);
    }
  }

  // A streamed clip needs nothing ahead: its voices read the file.
  bool Prepare(const AudioClip& clip) override { return clip.streamed() || BufferFor(clip) != 0; }

  void ReleaseClip(const AudioClip& clip) override {
    const uint64_t key = ClipKey(clip);
    for (Slot& s : slots_) {
      if (s.id != 0 && s.clipKey == key) Recycle(s);
    }
    auto it = buffers_.find(key);
    if (it == buffers_.end()) return;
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

  size_t BufferedSampleBytes() const override {
    size_t bytes = 0;
    auto add = [&bytes](ALuint buffer) {
      ALint size = 0;
      alGetBufferi(buffer, AL_SIZE, &size);
      bytes += static_cast<size_t>(std::max(size, 0));
    };
    for (const auto& [key, buffer] : buffers_) add(buffer.name);
    for (const Slot& s : slots_)
      if (s.stream)
        for (ALuint buffer : s.stream->buffers) add(buffer);
    return bytes;
  }

 private:
  // A streamed voice: its file, its queue's buffers (made once per source and
  // kept for the next stream) and how far it has got.
  struct StreamState {
    PcmStream file;
    ALuint buffers[kStreamBuffers] = {};
    ALenum format = 0;
    size_t frameBytes = 0;
    bool floatSamples = false;
    bool loop = false;
    bool ended = false;           // the file gave its last frame (not looping)
    uint64_t framesPlayed = 0;    // frames of the buffers already played and taken off the queue
    uint64_t clipFrames = 0;
    int sampleRate = 0;
  };

  struct Slot {
    ALuint source = 0;
    VoiceId id = 0;  // 0: free
    uint64_t clipKey = 0;
    bool paused = false;
    uint64_t startOrder = 0;
    VoiceSettings settings;
    std::unique_ptr<StreamState> stream;  // made at the source's first streamed clip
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
    // A stream loops by reading its file again, never by replaying its queue.
    const bool streaming = s.stream && s.stream->file.open();
    if (streaming) s.stream->loop = settings.loop;
    alSourcei(s.source, AL_LOOPING, settings.loop && !streaming ? AL_TRUE : AL_FALSE);
  }

  // A slot for a new voice; null, said once, when every source holds a looping sound.
  Slot* FreeSlotOrWarn() {
    Slot* slot = FreeSlot();
    if (!slot && !warnedPoolFull_) {
      Log::Warning("Audio: all sources busy with looping sounds; a sound was dropped");
      warnedPoolFull_ = true;
    }
    return slot;
  }

  VoiceId PlayStreamed(const AudioClip& clip, const VoiceSettings& settings) {
    Slot* slot = FreeSlotOrWarn();
    if (!slot) return 0;
    alGetError();
    if (!slot->stream) {
      slot->stream = std::make_unique<StreamState>();
      alGenBuffers(kStreamBuffers, slot->stream->buffers);
      if (alGetError() != AL_NO_ERROR) {
        slot->stream.reset();
        Log::Warning("Audio: OpenAL could not make the buffers to stream '" + clip.name() + "'");
        return 0;
      }
    }
    StreamState& st = *slot->stream;
    if (!st.file.Open(clip.sourceFile(), clip.channels(), clip.sampleRate())) return 0;  // logged
    const bool stereo = clip.channels() == 2;
    st.floatSamples = clip.format() == SampleFormat::Float32 && floatFormats_;
    st.format = st.floatSamples ? (stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32)
                                : (stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16);
    st.frameBytes = static_cast<size_t>(clip.channels()) * (st.floatSamples ? sizeof(float) : sizeof(int16_t));
    st.ended = false;
    st.framesPlayed = 0;
    st.clipFrames = clip.frames();
    st.sampleRate = clip.sampleRate();
    st.loop = settings.loop;
    alSourcei(slot->source, AL_BUFFER, 0);
    for (ALuint buffer : st.buffers)
      if (!FillAndQueue(*slot, buffer)) break;
    return StartVoice(*slot, clip, settings, "stream");
  }

  // A slot whose buffer or queue is set goes on as the clip's new voice; 0 if OpenAL refuses.
  VoiceId StartVoice(Slot& slot, const AudioClip& clip, const VoiceSettings& settings, const char* verb) {
    alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(slot.source, AL_POSITION, 0, 0, 0);
    alSourcef(slot.source, AL_ROLLOFF_FACTOR, 0);
    slot.clipKey = ClipKey(clip);
    slot.id = NextVoiceId();
    slot.paused = false;
    slot.startOrder = ++startCounter_;
    ApplyTo(slot, settings);
    alSourcePlay(slot.source);
    if (alGetError() != AL_NO_ERROR) {
      Log::Warning(std::string("Audio: OpenAL could not ") + verb + " '" + clip.name() + "'");
      Recycle(slot);
      return 0;
    }
    return slot.id;
  }

  // The next piece of the slot's file into `buffer`, queued; false once the file has no more.
  bool FillAndQueue(Slot& s, ALuint buffer) {
    StreamState& st = *s.stream;
    if (st.ended) return false;
    const size_t frames = st.floatSamples
                              ? st.file.Read(reinterpret_cast<float*>(piece_.data()), kStreamPieceFrames, st.loop)
                              : st.file.Read(reinterpret_cast<int16_t*>(piece_.data()), kStreamPieceFrames, st.loop);
    if (frames == 0) {
      st.ended = true;
      return false;
    }
    alBufferData(buffer, st.format, piece_.data(), static_cast<ALsizei>(frames * st.frameBytes), st.sampleRate);
    alSourceQueueBuffers(s.source, 1, &buffer);
    if (frames < kStreamPieceFrames) st.ended = true;
    return true;
  }

  // Puts the pieces already played back with the next ones, and starts a
  // source that ran dry before the end of its file again.
  void Refill(Slot& s) {
    StreamState& st = *s.stream;
    ALint processed = 0;
    alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(s.source, 1, &buffer);
      ALint size = 0;
      alGetBufferi(buffer, AL_SIZE, &size);
      if (st.frameBytes > 0) st.framesPlayed += static_cast<uint64_t>(std::max(size, 0)) / st.frameBytes;
      FillAndQueue(s, buffer);
    }
    ALint state = AL_STOPPED, queued = 0;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    alGetSourcei(s.source, AL_BUFFERS_QUEUED, &queued);
    if (state == AL_STOPPED && queued > 0) {
      alSourcePlay(s.source);
    } else if (queued == 0) {
      st.ended = true;  // nothing left to play: Update recycles the voice
    }
  }

  void Recycle(Slot& s) {
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);  // also takes a stream's queue off the source
    if (s.stream) s.stream->file.Close();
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
  std::vector<uint8_t> piece_;  // one piece of a stream on its way to OpenAL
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
