// PNG reading and writing through libstb, and the image cache under assets/.
#include "engine/render/textures.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "engine/core/log.h"

namespace engine {

// Decodes PNG files into four-channel images, encodes images back to PNG, and serves images by
// path from one process-wide map. Get joins the asset root and the path, decodes through LoadPng
// and keeps the result, so the pointers it hands out belong to the map and dangle after Clear. A
// new root does not affect entries already in the map; set it before the first Get, or call Clear
// afterwards.
std::unique_ptr<Image> Textures::LoadPng(const std::string& file) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* data = stbi_load(file.c_str(), &width, &height, &channels, 4);
  if (!data) {
    Log::Error("Textures: cannot load \"" + file + "\": " + (stbi_failure_reason() ? stbi_failure_reason() : "?"));
    return nullptr;
  }
  auto image = std::make_unique<Image>(width, height);
  // The load above asks for 4 channels whatever the file holds, so a 2x3 image is always 24 bytes.
  // The cast comes first so the product is not computed in int.
  std::memcpy(image->MutablePixels().data(), data, static_cast<size_t>(width) * height * 4);
  stbi_image_free(data);
  image->SetName(file);
  return image;
}

bool Textures::SavePng(const Image& image, const std::string& file) {
  if (image.width() <= 0 || image.height() <= 0) {
    Log::Error("Textures: cannot write \"" + file + "\": the image is empty");
    return false;
  }
  // Encoded in memory and written here, so a full disk or a failing close is
  // seen (the library's own file writer does not check its writes).
  std::vector<unsigned char> png;
  // The encoder may deliver its output in several pieces, so each call appends.
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
  };
  if (!stbi_write_png_to_func(append, &png, image.width(), image.height(), 4, image.pixels().data(),
                              image.width() * 4)) {
    Log::Error("Textures: cannot encode \"" + file + "\"");
    return false;
  }
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    Log::Error("Textures: cannot write \"" + file + "\": " + std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size() && std::fflush(out) == 0;
  // Saved before fclose, which runs even after a failed write and may overwrite errno.
  const int writeError = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    Log::Error("Textures: cannot write \"" + file + "\": " + std::strerror(written ? errno : writeError));
    return false;
  }
  return true;
}

namespace {
std::map<std::string, std::unique_ptr<Image>>& cache() {
  static std::map<std::string, std::unique_ptr<Image>> images;
  return images;
}
}  // namespace

const Image* Textures::Get(const std::string& path) {
  auto& images = cache();
  auto it = images.find(path);
  if (it != images.end()) return it->second.get();
  std::string file = RenderAssets::Root() + "/" + path;
  // The size test keeps size() - 4 from wrapping on short names. "a" and "a.png" open the same
  // file but are cached as separate entries.
  if (file.size() < 4 || file.compare(file.size() - 4, 4, ".png") != 0) file += ".png";
  std::unique_ptr<Image> image = LoadPng(file);
  if (image) {
    image->SetName(path);
    if (path.rfind("palettes/", 0) == 0) image->nearestFilter = true;
  }
  // A failed load is remembered too, so a missing file logs once.
  return (images[path] = std::move(image)).get();
}

// Remembered failures go too, so the next Get tries the disk again.
void Textures::Clear() { cache().clear(); }

namespace {
std::string& root() {
  // The environment is read once, on first use; an empty variable counts as unset.
  static std::string folder = [] {
    const char* env = std::getenv("DD_ASSETS_DIR");
    return std::string(env && *env ? env : "assets");
  }();
  return folder;
}
}  // namespace

const std::string& RenderAssets::Root() { return root(); }
void RenderAssets::SetRoot(std::string folder) { root() = std::move(folder); }

}  // namespace engine
