// UIPushFlags: how a push treats the view that was on top until then.
#pragma once

#include <cstdint>

namespace dapple {

enum class UIPushFlags : uint32_t {
  NONE = 0,      // the previous top view is hidden
  KEEP_TOP = 1,  // the previous top view stays visible under the new one
};

// Only bit 0 means anything.
inline bool KeepsTop(UIPushFlags flags) { return (static_cast<uint32_t>(flags) & 1u) != 0; }

}  // namespace dapple
