// The localisation loader: any bytes as the English table, then look-ups and
// placeholder formatting of whatever it held.
#include "engine/l10n/localization.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  std::filesystem::create_directories(fuzz::ScratchFolder() / "l10n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  fuzz::WriteFile(fuzz::ScratchFolder() / "l10n" / "English.json", text);
  engine::Localization l10n;
  l10n.SetAssetsFolder(fuzz::ScratchFolder());
  l10n.Get("title");
  l10n.Format("title", 1, "two", 3.5);
  // The input as a pattern and as a language name too.
  engine::Localization::FormatText(text, std::vector<std::string>{"a", "b"});
  l10n.SetCurrentLanguage(text.substr(0, 80));
  return 0;
}
