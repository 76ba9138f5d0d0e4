// GlFunctions: the OpenGL 3.3 / ES 3.0 entry points the GL backend uses,
// loaded through SDL so one binary runs on desktop GL and on GLES.
#pragma once

#include <GL/glcorearb.h>

namespace engine {

// Keeps one list of type and name pairs from which both the struct's members and the body of Load
// are generated, so the two cannot drift apart. The macro takes another macro, X, and applies it
// to each pair: X(PFNGLCLEARPROC, Clear) becomes a member named Clear in the struct and a lookup
// of "glClear" in Load. Names are therefore written without the gl prefix, which Load adds back.
// An entry listed here is mandatory, since a single failed lookup makes Load return false, so only
// functions present in both desktop GL and GLES belong in it.
#define DD_GL_FUNCTIONS(X)                                                     \
  X(PFNGLGETSTRINGPROC, GetString)                                             \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                         \
  X(PFNGLGETERRORPROC, GetError)                                               \
  X(PFNGLENABLEPROC, Enable)                                                   \
  X(PFNGLDISABLEPROC, Disable)                                                 \
  X(PFNGLVIEWPORTPROC, Viewport)                                               \
  X(PFNGLSCISSORPROC, Scissor)                                                 \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                           \
  X(PFNGLCLEARPROC, Clear)                                                     \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                             \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                             \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                             \
  X(PFNGLCULLFACEPROC, CullFace)                                               \
  X(PFNGLCOLORMASKPROC, ColorMask)                                             \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                     \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                           \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                     \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                           \
  X(PFNGLBUFFERDATAPROC, BufferData)                                           \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                     \
  X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange)                                   \
  X(PFNGLUNMAPBUFFERPROC, UnmapBuffer)                                         \
  X(PFNGLFENCESYNCPROC, FenceSync)                                             \
  X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                                   \
  X(PFNGLDELETESYNCPROC, DeleteSync)                                           \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                 \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                           \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                 \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                 \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                         \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                         \
  X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                                   \
  X(PFNGLCREATESHADERPROC, CreateShader)                                       \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                       \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                                     \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                         \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                               \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                       \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                     \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                       \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                         \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                       \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                             \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                     \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                           \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                           \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                             \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                             \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                                             \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                                             \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                                             \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                               \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                         \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                   \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                         \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                           \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                     \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                     \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                     \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                         \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                 \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                           \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                 \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                       \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                 \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                   \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                               \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                         \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                               \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                         \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                 \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                           \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                                       \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                     \
  X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                         \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                                           \
  X(PFNGLFINISHPROC, Finish)

// A table of plain function pointers that owns nothing, so copying it copies the addresses and
// destroying it releases nothing. Pointers start null and must not be called until Load has
// returned true. After a false return the table is only partly filled: on a fresh object, if
// glClear is the first lookup to fail, the eight entries before it, GetString to ClearColor, are
// set, while Clear and those after it are null. Calling Load again overwrites the pointers in
// place, which matters when the context is replaced, because on some platforms the addresses
// belong to the context they were fetched from.
struct GlFunctions {
// The semicolon is part of this macro because the list puts no separator between its entries;
// without it, neighbouring declarations would run together. The nullptr initializer gives a fresh
// object a known state, so an entry that has not been loaded can be told from one that has.
#define DD_GL_DECLARE(type, name) type name = nullptr;
  // Members are declared in list order, so moving an entry changes the struct's layout and also
  // which name Load reports first. The type in each pair must be the one for that function: Load
  // casts the address with reinterpret_cast, so a mismatched pair still compiles and the call then
  // goes through the wrong signature. List lines are joined by trailing backslashes, so a new
  // entry in the middle needs one, and a line comment placed there would swallow the entries after
  // it.
  DD_GL_FUNCTIONS(DD_GL_DECLARE)
#undef DD_GL_DECLARE
  // Loads every entry point from the current context; false names the first missing one.
  bool Load(const char** missing);
};

}  // namespace engine
