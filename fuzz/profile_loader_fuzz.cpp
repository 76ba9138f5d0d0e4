// The profile loader: any bytes as a profile file on disk, and any JSON as
// the value table of a file whose checksum is right (the part a random input
// would never reach through the checksum). Must never crash, hang or throw.
#include <nlohmann/json.hpp>

#include "engine/prefs/preference_store.h"
#include "engine/prefs/profile_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::AsText(data, size);

  static engine::PreferenceStore store;
  const std::filesystem::path folder = fuzz::ScratchFolder() / "profile";
  // Fresh each time: damaged inputs are moved aside and would pile up.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // Half the inputs as a whole file, half as a well-sealed value table.
  const nlohmann::json values = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (!values.is_discarded() && size % 2 == 0) {
    const std::string payload = values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    fuzz::WriteFile(folder / "profile.json", engine::ProfileFile::Encode(payload));
  } else {
    fuzz::WriteFile(folder / "profile.json", bytes);
  }
  store.Open(folder);
  store.GetInt("coinCount");
  store.GetFloat("volume");
  store.GetString("cubeOwnership");
  return 0;
}
