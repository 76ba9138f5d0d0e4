// The voxel model loader: any bytes as a model document.
#include "engine/render/models.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Models::Parse(fuzz::AsText(data, size), "fuzzed");
  return 0;
}
