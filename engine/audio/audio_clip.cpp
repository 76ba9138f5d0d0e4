// AudioClip decoding through libsndfile, and the release and read-back of its PCM.
#include "engine/audio/audio_clip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// Checks a layout before a clip is built from it. sampleCount counts the samples of all channels
// together, so 7 samples in stereo is refused as half a frame. The channel test comes first
// because it keeps the modulo from dividing by zero.
bool LayoutUsable(const std::string& name, int channels, int sampleRate, size_t sampleCount) {
  if (channels < 1 || channels > AudioClip::kMaxChannels || sampleRate <= 0 || sampleCount == 0 ||
      sampleCount % static_cast<size_t>(channels) != 0) {
    Log::Error("Audio clip '" + name + "': unusable layout (" + std::to_string(channels) + " channels, " +
               std::to_string(sampleRate) + " Hz, " + std::to_string(sampleCount) + " samples)");
    return false;
  }
  return true;
}

// The PCM of a sound file, as Decode keeps it.
struct DecodedFile {
  // Starts zeroed because libsndfile expects an empty format field when opening for reading. Of
  // the two vectors below, only the one isFloat selects is filled.
  SF_INFO info{};
  bool isFloat = false;
  std::vector<int16_t> samples16;
  std::vector<float> samplesFloat;
};

// Opens `filePath` and reads every frame (only its layout with `layoutOnly`);
// false (after one error line naming `name`) when it cannot be opened, has an
// unusable layout or yields nothing.
bool ReadSoundFile(const std::string& filePath, const std::string& name, DecodedFile& out, bool layoutOnly = false) {
  SNDFILE* file = sf_open(filePath.c_str(), SFM_READ, &out.info);
  if (!file) {
    // There is no handle after a failed open; passing null asks libsndfile for the error of that
    // open.
    Log::Error("Audio clip '" + name + "': cannot read '" + filePath + "': " + sf_strerror(nullptr));
    return false;
  }
  const SF_INFO& info = out.info;
  // Masks off the container, so only the sample encoding decides. Float PCM, Vorbis and Opus are
  // read as floats; the rest, 24-bit PCM for example, is read as 16-bit.
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  out.isFloat = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE || subtype == SF_FORMAT_VORBIS ||
                subtype == SF_FORMAT_OPUS;
  // Negative counts become 0 before the casts, which would otherwise make them huge. The zero
  // count then fails the layout check.
  const size_t frames = info.frames > 0 ? static_cast<size_t>(info.frames) : 0;
  const size_t count = frames * static_cast<size_t>(std::max(info.channels, 0));
  // The added quotes close and reopen those of the message, so it reads: Audio clip 'x' from 'y'.
  if (!LayoutUsable(name + "' from '" + filePath, info.channels, info.samplerate, count)) {
    sf_close(file);
    return false;
  }
  if (layoutOnly) {
    sf_close(file);
    return true;
  }
  sf_count_t read = 0;
  if (out.isFloat) {
    out.samplesFloat.resize(count);
    // Lossy decoders may overshoot 1.0 slightly; keep what they give, the mixer clamps.
    read = sf_readf_float(file, out.samplesFloat.data(), static_cast<sf_count_t>(frames));
    // A file may yield fewer frames than its header declares, so the buffer is cut to what
    // arrived: 990 stereo frames out of 1,000 leave 1,980 samples. A negative result counts as 0.
    out.samplesFloat.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0)) * static_cast<size_t>(info.channels));
  } else {
    out.samples16.resize(count);
    read = sf_readf_short(file, out.samples16.data(), static_cast<sf_count_t>(frames));
    out.samples16.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0)) * static_cast<size_t>(info.channels));
  }
  sf_close(file);
  // Tested after the close, so the handle is released on failure too.
  if (read <= 0) {
    Log::Error("Audio clip from '" + filePath + "': no samples could be decoded");
    return false;
  }
  return true;
}

}  // namespace

// The clip owns the samples, interleaved by channel: 88,200 stereo samples make 44,100 frames. It
// has no source file, so ReleaseSamples refuses to drop them.
std::unique_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels, int sampleRate,
                                                  std::vector<int16_t> samples) {
  if (!LayoutUsable(name, channels, sampleRate, samples.size())) return nullptr;
  std::unique_ptr<AudioClip> clip(new AudioClip());
  clip->SetName(std::move(name));
  clip->channels_ = channels;
  clip->sampleRate_ = sampleRate;
  clip->format_ = SampleFormat::Int16;
  clip->frames_ = samples.size() / static_cast<size_t>(channels);
  clip->samples16_ = std::move(samples);
  return clip;
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels, int sampleRate,
                                                  std::vector<float> samples) {
  if (!LayoutUsable(name, channels, sampleRate, samples.size())) return nullptr;
  std::unique_ptr<AudioClip> clip(new AudioClip());
  clip->SetName(std::move(name));
  clip->channels_ = channels;
  clip->sampleRate_ = sampleRate;
  clip->format_ = SampleFormat::Float32;
  clip->frames_ = samples.size() / static_cast<size_t>(channels);
  clip->samplesFloat_ = std::move(samples);
  return clip;
}

// Opens the file once for its layout and a second time for the samples, so a large file is
// recognised before memory is set aside for it.
std::unique_ptr<AudioClip> AudioClip::Decode(const std::string& filePath, std::string name) {
  DecodedFile decoded;
  if (!ReadSoundFile(filePath, name, decoded, true)) return nullptr;
  const size_t frames = static_cast<size_t>(decoded.info.frames);
  // The size as decoded, not as stored on disk: a minute of 48,000 Hz stereo float is 48,000 x 60
  // x 2 x 4 = 23,040,000 bytes.
  const size_t bytes = frames * static_cast<size_t>(decoded.info.channels) * (decoded.isFloat ? sizeof(float) : sizeof(int16_t));
  if (bytes > kStreamedAboveBytes) {
    std::unique_ptr<AudioClip> clip(new AudioClip());
    clip->SetName(std::move(name));
    clip->channels_ = decoded.info.channels;
    clip->sampleRate_ = decoded.info.samplerate;
    clip->format_ = decoded.isFloat ? SampleFormat::Float32 : SampleFormat::Int16;
    clip->frames_ = frames;
    // A streamed clip is returned with layout and path but no samples.
    clip->sourceFile_ = filePath;
    clip->streamed_ = true;
    return clip;
  }
  if (!ReadSoundFile(filePath, name, decoded)) return nullptr;
  std::unique_ptr<AudioClip> clip =
      decoded.isFloat
          ? FromSamples(std::move(name), decoded.info.channels, decoded.info.samplerate, std::move(decoded.samplesFloat))
          : FromSamples(std::move(name), decoded.info.channels, decoded.info.samplerate, std::move(decoded.samples16));
  // Recording the path is what lets ReleaseSamples drop the PCM later, as DecodeAgain can then
  // fetch it back.
  if (clip) clip->sourceFile_ = filePath;
  return clip;
}

// Returns false, and keeps the samples, when there is no file to read them from again. On true,
// pointers into the old sample data are no longer valid.
bool AudioClip::ReleaseSamples() {
  if (sourceFile_.empty()) return false;
  // Swapped out, not cleared: the storage itself is what goes back.
  std::vector<int16_t>().swap(samples16_);
  std::vector<float>().swap(samplesFloat_);
  return true;
}

// Called by the sample accessors to bring released PCM back; it does nothing when samples are held
// or there is no file. On failure the vectors stay empty, so callers of the accessors must cope
// with an empty result.
void AudioClip::DecodeAgain() const {
  if (samplesHeld() || sourceFile_.empty()) return;
  DecodedFile decoded;
  if (!ReadSoundFile(sourceFile_, name(), decoded)) return;
  // The file changed under the clip: keep the layout its voices were timed by.
  const bool sameLayout = decoded.info.channels == channels_ && decoded.info.samplerate == sampleRate_ &&
                          decoded.isFloat == (format_ == SampleFormat::Float32);
  if (!sameLayout) {
    Log::Error("Audio clip '" + name() + "': '" + sourceFile_ + "' changed its layout since it was loaded");
    // The newly decoded samples are discarded; the clip keeps its old layout and stays without
    // PCM.
    return;
  }
  samples16_ = std::move(decoded.samples16);
  samplesFloat_ = std::move(decoded.samplesFloat);
}

const std::vector<int16_t>& AudioClip::samples16() const {
  // Only the accessor matching the clip's format decodes. The other returns its empty vector
  // without touching the file.
  if (format_ == SampleFormat::Int16) DecodeAgain();
  return samples16_;
}

const std::vector<float>& AudioClip::samplesFloat() const {
  if (format_ == SampleFormat::Float32) DecodeAgain();
  return samplesFloat_;
}

AudioClip::~AudioClip() {
  // A backend may hold a copy of the samples and voices playing them.
  AudioSystem::Main().ReleaseClip(*this);
}

// One of the two loops runs over an empty vector, depending on the format. Dividing by 32768 maps
// -32768 to exactly 1 and 32767 to just under it; float clips may give more than 1. On a released
// clip this reads the file again and leaves the samples in memory. Without samples the result is
// 0.
float AudioClip::Peak() const {
  float peak = 0;
  for (int16_t s : samples16()) peak = std::max(peak, std::abs(static_cast<float>(s)) / 32768.0f);
  for (float s : samplesFloat()) peak = std::max(peak, std::abs(s));
  return peak;
}

}  // namespace engine
