// The command line: the input cut at NUL bytes into argv.
#include "engine/app/command_line.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::CommandLine line;
  std::string error;
  if (line.Parse(fuzz::Split(fuzz::AsText(data, size), '\0'), error)) {
    // What parses is in range.
    if (line.width < engine::CommandLine::kMinSize || line.width > engine::CommandLine::kMaxSize) __builtin_trap();
    if (line.height < engine::CommandLine::kMinSize || line.height > engine::CommandLine::kMaxSize) __builtin_trap();
    if (line.frames && (*line.frames < 0 || *line.frames > engine::CommandLine::kMaxFrames)) __builtin_trap();
    if (line.dt && !(*line.dt > 0 && *line.dt <= 1)) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  return 0;
}
