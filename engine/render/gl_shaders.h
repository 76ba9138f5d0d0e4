// GLSL bodies of the GL backend. One body serves OpenGL 3.3 core and OpenGL
// ES 3.0: only the header (#version and precision lines) differs.
#pragma once

namespace engine::glsl {

// Prepended to every stage.
const char* Header(bool gles);

// MODE names for the mesh programs' #if lines; goes after MODE and SHADOWS.
const char* MeshDefines();
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kPostVertex;
extern const char* const kStretchFragment;

}  // namespace engine::glsl
