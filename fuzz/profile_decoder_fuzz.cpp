// The profile decoder in memory: any bytes as the file's contents. A payload
// it accepts is canonical JSON whose checksum the envelope carried.
#include <nlohmann/json.hpp>

#include "engine/prefs/profile_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const engine::ProfileFile::ReadResult result = engine::ProfileFile::Decode(fuzz::AsText(data, size));
  if (result.status == engine::ProfileFile::Status::Ok) {
    const nlohmann::json payload = nlohmann::json::parse(result.payload, nullptr, /*allow_exceptions=*/false);
    if (payload.is_discarded()) __builtin_trap();
    if (engine::ProfileFile::Encode(result.payload).find(engine::ProfileFile::Sha256Hex(result.payload)) ==
        std::string::npos) {
      __builtin_trap();
    }
  } else if (result.problem.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  return 0;
}
