// Helpers for the audio tests: a temp folder, tone samples, WAV writing with
// libsndfile, and running a child process with its own environment (OpenAL
// Soft reads its driver settings once per process).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "support/temp_folder.h"

// Builds test audio and runs helper processes for the audio tests. Samples from Tone either become
// an in-memory clip through ToneClip or go to disk through WriteSoundFile, and ReadSoundFile turns
// a file back into floats so a test can measure what was written. RunChildTest only builds a
// command line for the current binary and hands it to RunProcess, which blocks until the child
// ends and returns its exit code and log text. Failures come back as values for the caller to
// check.
extern char** environ;

namespace engine::audio_testing {

class TempFolder : public dd_testing::TempFolder {
 public:
  TempFolder() : dd_testing::TempFolder("dd-audio") {}
};

// Interleaved sine, the same tone on every channel.
inline std::vector<float> Tone(float seconds, int sampleRate, int channels = 1, float hz = 440.0f,
                               float amplitude = 0.5f) {
  // Rounds instead of truncating, so a float product just under a whole number does not lose a
  // frame. 0.2 s at 44100 Hz gives 8820 frames, and two channels make that 17640 samples.
  const size_t frames = static_cast<size_t>(std::lround(seconds * sampleRate));
  std::vector<float> samples(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < frames; ++i) {
    const float v = amplitude * std::sin(2.0f * 3.14159265f * hz * static_cast<float>(i) / sampleRate);
    for (int c = 0; c < channels; ++c) samples[i * channels + c] = v;
  }
  return samples;
}

inline std::unique_ptr<AudioClip> ToneClip(std::string name, float seconds, int sampleRate = 22050) {
  return AudioClip::FromSamples(std::move(name), 1, sampleRate, Tone(seconds, sampleRate));
}

// Writes samples with libsndfile; `format` as SF_FORMAT_WAV | SF_FORMAT_PCM_16 etc.
inline bool WriteSoundFile(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate,
                           int channels, int format) {
  std::filesystem::create_directories(path.parent_path());
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
  if (!file) return false;
  // Counts whole frames, so samples left over from an incomplete last frame are not written;
  // channels must not be zero.
  const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
  const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
  sf_close(file);
  return ok;
}

struct SoundFile {
  bool ok = false;
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;
  // Uses the absolute value, so a negative swing counts too; no samples give 0.
  float Peak() const {
    float p = 0;
    for (float s : samples) p = std::max(p, std::abs(s));
    return p;
  }
};

inline SoundFile ReadSoundFile(const std::filesystem::path& path) {
  SoundFile out;
  // libsndfile wants the format field zeroed before opening for reading.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.string().c_str(), SFM_READ, &info);
  // The caller must check ok before dividing by channels or sampleRate, which are still 0 here.
  if (!file) return out;
  out.sampleRate = info.samplerate;
  out.channels = info.channels;
  out.samples.resize(static_cast<size_t>(info.frames) * info.channels);
  out.ok = sf_readf_float(file, out.samples.data(), info.frames) == info.frames;
  sf_close(file);
  return out;
}

struct ProcessResult {
  int exitCode = -1;  // -1: could not start or killed by a signal
  std::string output;
};

// Runs `args[0]` with `args`, this environment plus `overrides`, output captured.
inline ProcessResult RunProcess(const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& overrides,
                                const std::filesystem::path& logFile) {
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    // Drops an inherited entry that is overridden, so the child sees one value per key. With
    // ALSOFT_DRIVERS=wave in overrides, the parent's own ALSOFT_DRIVERS is skipped here and the
    // new one appended below.
    if (!overrides.count(key)) envStrings.push_back(entry);
  }
  for (const auto& [key, value] : overrides) envStrings.push_back(key + "=" + value);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // These pointers reach into envStrings, so it must be complete by now; a later push_back could
  // move the strings and leave them dangling.
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open above: stderr copies stdout as it is at that moment, which is already the
  // log file.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  ProcessResult result;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.output = "could not start " + args[0];
    return result;
  }
  int status = 0;
  // Waits without a time limit, and has to come before the log is read so that the output is
  // complete.
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  std::ifstream in(logFile);
  std::stringstream text;
  text << in.rdbuf();
  result.output = text.str();
  return result;
}

// Runs one disabled test of this binary in a fresh process.
inline ProcessResult RunChildTest(const std::string& fullName, const std::map<std::string, std::string>& overrides,
                                  const std::filesystem::path& logFile) {
  // Without the second flag gtest would skip the DISABLED_ test, and the child could exit 0 having
  // checked nothing.
  return RunProcess({std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + fullName,
                     "--gtest_also_run_disabled_tests"},
                    overrides, logFile);
}

}  // namespace engine::audio_testing
