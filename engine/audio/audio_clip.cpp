// AudioClip decoding through libsndfile.
#include "engine/audio/audio_clip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace engine {

bool AudioClip::CheckLayout(const std::string& name, int channels, int sampleRate, size_t sampleCount) {
  if (channels < 1 || channels > kMaxChannels || sampleRate <= 0 || sampleCount == 0 ||
      sampleCount % static_cast<size_t>(channels) != 0) {
    Log::Error("Audio clip '" + name + "': unusable layout (" + std::to_string(channels) + " channels, " +
               std::to_string(sampleRate) + " Hz, " + std::to_string(sampleCount) + " samples)");
    return false;
  }
  return true;
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels, int sampleRate,
                                                  std::vector<int16_t> samples) {
  if (!CheckLayout(name, channels, sampleRate, samples.size())) return nullptr;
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
  if (!CheckLayout(name, channels, sampleRate, samples.size())) return nullptr;
  std::unique_ptr<AudioClip> clip(new AudioClip());
  clip->SetName(std::move(name));
  clip->channels_ = channels;
  clip->sampleRate_ = sampleRate;
  clip->format_ = SampleFormat::Float32;
  clip->frames_ = samples.size() / static_cast<size_t>(channels);
  clip->samplesFloat_ = std::move(samples);
  return clip;
}

std::unique_ptr<AudioClip> AudioClip::Decode(const std::string& filePath, std::string name) {
  SF_INFO info{};
  SNDFILE* file = sf_open(filePath.c_str(), SFM_READ, &info);
  if (!file) {
    Log::Error("Audio clip '" + name + "': cannot read '" + filePath + "': " + sf_strerror(nullptr));
    return nullptr;
  }
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  const bool isFloat = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE || subtype == SF_FORMAT_VORBIS ||
                       subtype == SF_FORMAT_OPUS;
  const size_t frames = info.frames > 0 ? static_cast<size_t>(info.frames) : 0;
  const size_t count = frames * static_cast<size_t>(std::max(info.channels, 0));
  if (!CheckLayout(name + "' from '" + filePath, info.channels, info.samplerate, count)) {
    sf_close(file);
    return nullptr;
  }
  std::unique_ptr<AudioClip> clip;
  sf_count_t read = 0;
  if (isFloat) {
    std::vector<float> samples(count);
    // Lossy decoders may overshoot 1.0 slightly; keep what they give, the mixer clamps.
    read = sf_readf_float(file, samples.data(), static_cast<sf_count_t>(frames));
    samples.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0)) * static_cast<size_t>(info.channels));
    if (read > 0) clip = FromSamples(std::move(name), info.channels, info.samplerate, std::move(samples));
  } else {
    std::vector<int16_t> samples(count);
    read = sf_readf_short(file, samples.data(), static_cast<sf_count_t>(frames));
    samples.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0)) * static_cast<size_t>(info.channels));
    if (read > 0) clip = FromSamples(std::move(name), info.channels, info.samplerate, std::move(samples));
  }
  sf_close(file);
  if (read <= 0) Log::Error("Audio clip from '" + filePath + "': no samples could be decoded");
  return clip;
}

AudioClip::~AudioClip() {
  // A backend may hold a copy of the samples and voices playing them.
  AudioSystem::Main().ReleaseClip(*this);
}

float AudioClip::Peak() const {
  float peak = 0;
  for (int16_t s : samples16_) peak = std::max(peak, std::abs(static_cast<float>(s)) / 32768.0f);
  for (float s : samplesFloat_) peak = std::max(peak, std::abs(s));
  return peak;
}

}  // namespace engine
