// AudioSource as templates see it: the registered type and its fields.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "audio_test_support.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/resources/component_registry.h"

namespace engine {
namespace {

// Follows the route from a type name to a live component: look up the registered type, build it
// with its factory, then set fields by name from JSON. No scene or game object is involved.
class AudioTemplateFields : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before each test, so registering again in the same process must leave the lookup
    // working.
    RegisterAudioComponents();
    info = ComponentRegistry::Main().Find("AudioSource");
    ASSERT_NE(info, nullptr);
    component = info->factory();
    source = dynamic_cast<AudioSource*>(component.get());
    ASSERT_NE(source, nullptr);
  }
  void TearDown() override {
    // The component goes before the cache is cleared, so no source is left referring to a clip
    // that has been freed.
    component.reset();
    AudioClips::Clear();
    AudioClips::ClearSearchRoots();
  }
  // Returns the setter's own verdict. A field name that is not registered adds a test failure as
  // well as returning false; otherwise a misspelt name would pass wherever a refusal is expected.
  bool Set(const std::string& field, const nlohmann::json& value) {
    auto it = info->fields.find(field);
    if (it == info->fields.end()) {
      ADD_FAILURE() << "no field " << field;
      return false;
    }
    FieldContext context;
    return it->second(*component, value, context);
  }
  const ComponentRegistry::TypeInfo* info = nullptr;
  std::unique_ptr<Component> component;
  AudioSource* source = nullptr;
};

TEST_F(AudioTemplateFields, PlainFields) {
  EXPECT_TRUE(Set("volume", 0.25));
  EXPECT_TRUE(Set("pitch", 1.5));
  EXPECT_TRUE(Set("loop", true));
  EXPECT_TRUE(Set("playOnAwake", false));
  EXPECT_TRUE(Set("mute", true));
  EXPECT_FLOAT_EQ(source->volume, 0.25f);
  EXPECT_FLOAT_EQ(source->pitch, 1.5f);
  EXPECT_TRUE(source->loop);
  EXPECT_FALSE(source->playOnAwake);
  EXPECT_TRUE(source->mute);
}

TEST_F(AudioTemplateFields, ChannelByName) {
  EXPECT_TRUE(Set("channel", "music"));
  EXPECT_EQ(source->channel, AudioChannel::Music);
  EXPECT_TRUE(Set("channel", "sfx"));
  EXPECT_EQ(source->channel, AudioChannel::Sfx);
  // An unknown word and a value of the wrong type are both refused, not turned into a default
  // channel.
  EXPECT_FALSE(Set("channel", "loud"));
  EXPECT_FALSE(Set("channel", 3));
}

TEST_F(AudioTemplateFields, ClipByResourcePath) {
  audio_testing::TempFolder assets;
  ASSERT_TRUE(audio_testing::WriteSoundFile(assets / "Sound/water.wav", audio_testing::Tone(0.3f, 22050), 22050, 1,
                                            SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  AudioClips::AddSearchRoot(assets.Path().string());
  EXPECT_TRUE(Set("clip", "Sound/water"));
  ASSERT_TRUE(source->clip);
  EXPECT_EQ(source->clip->name(), "Sound/water");

  LogCapture log;
  // The missing file replaces the clip set above with an empty reference and is reported in the
  // log alone. A number is a mistake in the template and is refused, whereas null is a valid way
  // to say "no clip".
  EXPECT_TRUE(Set("clip", "Sound/missing")) << "a missing clip is not a template error";
  EXPECT_FALSE(source->clip);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_FALSE(Set("clip", 12));
  EXPECT_TRUE(Set("clip", nullptr));
}

}  // namespace
}  // namespace engine
