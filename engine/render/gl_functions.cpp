// Loading the GL entry points through SDL_GL_GetProcAddress.
#include "engine/render/gl_functions.h"

#include <SDL2/SDL_video.h>

namespace engine {

// Expands the header's list into one lookup and null check per entry, in list order, so the first
// failure returns at once and leaves later pointers unassigned.
bool GlFunctions::Load(const char** missing) {
// The name reported through missing is a string literal, so the caller never frees it.
#define DD_GL_LOAD(type, name)                                                    \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));               \
  if (!name) {                                                                    \
    if (missing) *missing = "gl" #name;                                           \
    return false;                                                                 \
  }
  DD_GL_FUNCTIONS(DD_GL_LOAD)
#undef DD_GL_LOAD
  return true;
}

}  // namespace engine
