// Random bytes into the data-file decipher and the configuration reader.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "game/data/encrypt_handler.h"
#include "game/data/json_util.h"
#include "game/sdk/sdk_config.h"

// Deciphers the raw input with the game's own configuration key and, when that succeeds, parses
// the plain text as an SdkConfig; a DecryptError or a JSON exception counts as a normal refusal,
// while anything else that is thrown escapes and stops the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::Log::SetLevel(engine::LogLevel::None);
    return true;
  }();
  (void)quiet;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string plain;
  try {
    plain = dapple::EncryptHandler::Decrypt(dapple::SdkConfigManager_RunTime::secretKey(), input);
  } catch (const dapple::DecryptError&) {
    return 0;
  }
  try {
    (void)dapple::JsonUtil::ParseJson<dapple::SdkConfig>(plain);
  } catch (const nlohmann::json::exception&) {
  }
  return 0;
}
