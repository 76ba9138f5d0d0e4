// RenderTexture: size bookkeeping and read-backs through the renderer.
#include "engine/render/render_texture.h"

#include "engine/render/renderer.h"

namespace engine {

void RenderTexture::Resize(int width, int height) {
  width_ = width > 0 ? width : 1;
  height_ = height > 0 ? height : 1;
  // Counts every call, even one that leaves the size as it was.
  ++revision_;
}

bool RenderTexture::ReadPixels(Image& out) const { return Renderer::Main().ReadPixels(*this, out); }

// Returns before touching out when the read-back fails, so the caller's old bytes stay.
bool RenderTexture::ReadRgb(std::vector<uint8_t>& out) const {
  Image image;
  if (!ReadPixels(image)) return false;
  out.resize(static_cast<size_t>(image.width()) * image.height() * 3);
  const std::vector<uint8_t>& src = image.pixels();
  // Skips each pixel's fourth byte: the second pixel's bytes 4 to 6 land at 3 to 5.
  for (size_t i = 0, j = 0; i < src.size(); i += 4, j += 3) {
    out[j] = src[i];
    out[j + 1] = src[i + 1];
    out[j + 2] = src[i + 2];
  }
  return true;
}

}  // namespace engine
