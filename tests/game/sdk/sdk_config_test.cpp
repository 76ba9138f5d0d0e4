/*
 * Checks how the enciphered configuration is loaded, kept, asked for tags and sent to the Android
 * side. A test puts a file into a temporary folder, either as raw bytes or as JSON run through
 * EncryptHandler, and then asks the static manager. The manager keeps what it loaded, so Reset()
 * stands between writing a file and the query that has to read it. A load that fails counts as a
 * configuration without tags.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/data/encrypt_handler.h"
#include "game/data/json_util.h"
#include "game/sdk/sdk_config.h"
#include "sdk_fixture.h"

using namespace dapple;
using dd_testing::SdkTest;

namespace {

class ConfigTest : public SdkTest {
 protected:
  // The base class runs first because it installs an empty configuration. The other way round,
  // that would be the last thing set, after this folder.
  void SetUp() override {
    SdkTest::SetUp();
    SdkConfigManager_RunTime::SetFolder(folder.Path());
  }
  void WriteConfig(const std::string& bytes) { folder.Write(SdkConfigManager_RunTime::kFileName, bytes); }
  // Writes a valid file, using the key and the JSON form that the game reads. The overload above
  // takes raw bytes, which is how the damaged files get written.
  void WriteConfig(const SdkConfig& config) {
    WriteConfig(EncryptHandler::Encrypt(SdkConfigManager_RunTime::secretKey(), JsonUtil::ToJson(config)));
  }
  dd_testing::TempFolder folder{"dd-config"};
};

TEST_F(ConfigTest, TheShippedConfigurationDeciphersWithTheBuildSettings) {
  SdkConfigManager_RunTime::SetFolder(DD_TEST_GENERATED_DIR);
  const SdkConfig config = SdkConfigManager_RunTime::LoadConfig();
  EXPECT_FALSE(config.channelName.empty());
  EXPECT_FALSE(config.packageName.empty());
  // The readable source and the shipped file say the same.
  const std::string source = dd_testing::ReadFile(DD_CHANNEL_CONFIG_SOURCE);
  // The source is parsed and written out again before comparing, so its layout and spacing do not
  // matter, just the values.
  EXPECT_EQ(JsonUtil::ToJson(config), JsonUtil::ToJson(JsonUtil::ParseJson<SdkConfig>(source)));
}

TEST_F(ConfigTest, TheBuildToolEnciphersWhatTheGameReads) {
  SdkConfig written;
  // A name outside ASCII shows that its bytes survive the tool, the cipher and the JSON reader.
  written.channelName = "渠道";
  written.tag = {emSdkTag::PaidDownload};
  folder.Write("source.json", JsonUtil::ToJson(written));
  // The program and both paths are quoted for the shell, so a space in a folder name does not
  // split an argument.
  const std::string command = std::string("\"") + DD_DATAFILE_EXE + "\" encrypt \"" +
                              (folder / "source.json").string() + "\" \"" +
                              (folder / SdkConfigManager_RunTime::kFileName).string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(SdkConfigManager_RunTime::LoadConfig().channelName, "渠道");
  EXPECT_TRUE(SdkTagUtil::HasTag(emSdkTag::PaidDownload));
}

TEST_F(ConfigTest, TagsShareBitsWithTheConfiguredSet) {
  SdkConfig config;
  config.tag = {emSdkTag::ExitFromAndroid, emSdkTag::HealthyGame};
  // 10 is 8 + 2, the bits of both tags together. PaidDownload shares none of them, so it is
  // reported as absent below.
  EXPECT_EQ(config.TagBits(), 10u);
  WriteConfig(config);
  SdkConfigManager_RunTime::Reset();
  EXPECT_TRUE(SdkTagUtil::HasTag(emSdkTag::ExitFromAndroid));
  EXPECT_TRUE(SdkTagUtil::HasTag("HealthyGame"));
  EXPECT_FALSE(SdkTagUtil::HasTag(emSdkTag::PaidDownload));
  EXPECT_FALSE(SdkTagUtil::HasTag("NoSuchTag"));
}

TEST_F(ConfigTest, DamagedFilesStartWithNoTagsAndOneLogLine) {
  SdkConfig tagged;
  // The file carries all the tags asked for below, so a partly accepted file would show up as a
  // tag that is present.
  tagged.tag = {emSdkTag::PaidDownload, emSdkTag::ExitFromAndroid, emSdkTag::HealthyGame};
  const std::string good = EncryptHandler::Encrypt(SdkConfigManager_RunTime::secretKey(), JsonUtil::ToJson(tagged));
  // The cases fail at different stages: no usable file, bytes that do not decipher, deciphered
  // text that is not complete JSON, and valid JSON whose tag is a text where a list belongs.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"missing", std::nullopt},
      {"zero bytes", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"garbage", "\x01\x02garbage\xff"},
      {"wrong key", EncryptHandler::Encrypt("other!", JsonUtil::ToJson(tagged))},
      {"not json", EncryptHandler::Encrypt(SdkConfigManager_RunTime::secretKey(), "{\"tag\": [")},
      {"wrong shape", EncryptHandler::Encrypt(SdkConfigManager_RunTime::secretKey(), R"({"tag":"PaidDownload"})")},
  };
  for (const auto& [what, bytes] : cases) {
    std::filesystem::remove(folder / SdkConfigManager_RunTime::kFileName);
    if (bytes) WriteConfig(*bytes);
    SdkConfigManager_RunTime::Reset();
    // Capturing starts after Reset() and before the first query. Three tag queries must give one
    // error line in total, so a failed load is remembered and not tried again.
    engine::LogCapture log;
    for (emSdkTag tag : {emSdkTag::PaidDownload, emSdkTag::ExitFromAndroid, emSdkTag::HealthyGame}) {
      EXPECT_FALSE(SdkTagUtil::HasTag(tag)) << what;
    }
    EXPECT_TRUE(SdkConfigManager_RunTime::LoadFailed()) << what;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << what;
  }
}

TEST_F(ConfigTest, WithoutAFolderThereAreNoTagsAndNoError) {
  // An empty path means that no folder was given. Unlike a missing file in a given folder, this is
  // not logged as an error.
  SdkConfigManager_RunTime::SetFolder({});
  engine::LogCapture log;
  EXPECT_FALSE(SdkTagUtil::HasTag(emSdkTag::HealthyGame));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(ConfigTest, TheFileIsReadOnce) {
  SdkConfig config;
  config.channelName = "first";
  WriteConfig(config);
  SdkConfigManager_RunTime::Reset();
  const SdkConfig* first = &SdkConfigManager_RunTime::config();
  config.channelName = "second";
  WriteConfig(config);
  // The file on disk now says "second", but without a Reset() the same object is returned and
  // still holds "first".
  EXPECT_EQ(&SdkConfigManager_RunTime::config(), first);
  EXPECT_EQ(ChannelManager::Instance().config().channelName, "first");
  EXPECT_EQ(ChannelManager::Instance().Channel, emChannel::TolvaUnion);
}

TEST_F(ConfigTest, SyncSendsTheConfigurationInOrder) {
  SdkConfig config;
  config.channelName = "cn";
  config.channelId = "ci";
  config.packageName = "pn";
  config.statisticsId = "si";
  // Parameters are sent one call per pair, after syncConfig and before syncUrl. Comparing the
  // whole list below fixes that order.
  config.appParams = {{"a", "1"}, {"b", "2"}};
  config.requestOrderUrl = "r";
  config.queryOrderUrl = "q";
  config.confirmOrderUrl = "c";
  config.serviceInfo = "help";
  WriteConfig(config);
  SdkConfigManager_RunTime::Reset();
  SdkConfigManager_RunTime::SyncConfig();
  const std::string cls = SdkConfigManager_RunTime::kConfigClass;
  const std::vector<std::string> expected = {
      cls + R"(.syncConfig("cn", "ci", "pn", "si"))", cls + R"(.syncConfigPair("a", "1"))",
      cls + R"(.syncConfigPair("b", "2"))", cls + R"(.syncUrl("r", "q", "c"))", cls + R"(.syncServiceInfo("help"))",
  };
  EXPECT_EQ(bridge.calls, expected);
}

TEST_F(ConfigTest, AConfigurationWithoutParametersStillSendsTheRest) {
  WriteConfig(EncryptHandler::Encrypt(SdkConfigManager_RunTime::secretKey(), R"({"channelName":"x","serviceInfo":"s"})"));
  SdkConfigManager_RunTime::Reset();
  SdkConfigManager_RunTime::SyncConfig();
  EXPECT_EQ(bridge.CountCalls(std::string(SdkConfigManager_RunTime::kConfigClass) + ".syncConfigPair"), 0u);
  // The three calls are syncConfig, syncUrl and syncServiceInfo: fields absent from the file do
  // not hold their call back.
  EXPECT_EQ(bridge.calls.size(), 3u);
  EXPECT_EQ(bridge.calls.back(), std::string(SdkConfigManager_RunTime::kConfigClass) + R"(.syncServiceInfo("s"))");
}

TEST_F(ConfigTest, ADamagedFileStopsTheSyncAndTheGameGoesOn) {
  WriteConfig("damaged");
  SdkConfigManager_RunTime::Reset();
  engine::LogCapture log;
  SdkConfigManager_RunTime::SyncConfig();
  // Nothing at all is sent, not even a call with empty values.
  EXPECT_TRUE(bridge.calls.empty());
  EXPECT_TRUE(log.Contains("Sync SdkConfig Error!"));
}

}  // namespace
