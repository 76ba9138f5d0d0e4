// Long sounds streamed from their file: the clip is only opened for its
// layout, and the stream hands out exactly the frames a whole decode gives,
// piece by piece, starting over when it loops.
#include <gtest/gtest.h>

#include <vector>

#include "audio_test_support.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/pcm_stream.h"
#include "engine/core/log.h"

namespace engine {
namespace {

using audio_testing::TempFolder;
using audio_testing::Tone;
using audio_testing::WriteSoundFile;

// Just over the streaming bound in 16-bit mono, and an odd length, so the
// last piece of a read is a short one.
constexpr int kRate = 44100;
constexpr float kLongSeconds = 3.0f;

class Streamed : public ::testing::Test {
 protected:
  void SetUp() override {
    path = (folder / "long.wav").string();
    ASSERT_TRUE(WriteSoundFile(path, Tone(kLongSeconds, kRate, 1, 330.0f), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    whole = AudioClip::Decode(path, "whole");
    ASSERT_NE(whole, nullptr);
  }
  TempFolder folder;
  std::string path;
  std::unique_ptr<AudioClip> whole;
};

TEST_F(Streamed, ALongFileIsOpenedForItsLayoutOnly) {
  EXPECT_TRUE(whole->streamed());
  EXPECT_FALSE(whole->samplesHeld());
  EXPECT_EQ(whole->frames(), static_cast<size_t>(kLongSeconds * kRate));
  EXPECT_NEAR(whole->length(), kLongSeconds, 1e-3f);
  EXPECT_EQ(whole->sourceFile(), path);
  // Asked for, its PCM is read whole after all.
  EXPECT_EQ(whole->samples16().size(), whole->frames());

  // A short one is decoded as before.
  const std::string shortPath = (folder / "short.wav").string();
  ASSERT_TRUE(WriteSoundFile(shortPath, Tone(0.5f, kRate), kRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  const auto shortClip = AudioClip::Decode(shortPath, "short");
  ASSERT_NE(shortClip, nullptr);
  EXPECT_FALSE(shortClip->streamed());
  EXPECT_TRUE(shortClip->samplesHeld());
}

TEST_F(Streamed, PiecesAreTheWholeDecodeAndALoopStartsOver) {
  const std::vector<int16_t>& expected = whole->samples16();
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    PcmStream stream;
    ASSERT_TRUE(stream.Open(path, 1, kRate));
    std::vector<int16_t> played;
    std::vector<int16_t> piece(8192);
    // Once: everything, then nothing. Looping: one and a half times round.
    const size_t want = loop ? expected.size() * 3 / 2 : expected.size() * 2;
    while (played.size() < want) {
      const size_t got = stream.Read(piece.data(), piece.size(), loop);
      if (got == 0) break;
      if (loop) {
        EXPECT_EQ(got, piece.size());
      }
      played.insert(played.end(), piece.begin(), piece.begin() + static_cast<long>(got));
    }
    if (!loop) {
      EXPECT_EQ(played, expected);
      EXPECT_EQ(stream.Read(piece.data(), piece.size(), loop), 0u);
    } else {
      ASSERT_GE(played.size(), want);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin()));
      EXPECT_TRUE(std::equal(played.begin() + static_cast<long>(expected.size()), played.begin() + static_cast<long>(want),
                             expected.begin()));
    }
  }
  // Float reads give the same frames as the float decode.
  PcmStream stream;
  ASSERT_TRUE(stream.Open(path, 1, kRate));
  std::vector<float> floats(whole->frames());
  EXPECT_EQ(stream.Read(floats.data(), floats.size(), false), floats.size());
  EXPECT_NEAR(floats[1000], whole->samples16()[1000] / 32768.0f, 1e-4f);
}

TEST_F(Streamed, AFileThatChangedOrWentIsOneErrorAndNoFrames) {
  PcmStream stream;
  LogCapture log;
  EXPECT_FALSE(stream.Open(path, 2, kRate));  // not the layout the clip was loaded with
  EXPECT_FALSE(stream.Open((folder / "gone.wav").string(), 1, kRate));
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_FALSE(stream.open());
  int16_t sample = 0;
  EXPECT_EQ(stream.Read(&sample, 1, true), 0u);
}

}  // namespace
}  // namespace engine
