// UiImage geometry: plain quads, linear fills and the radial (clock) fill.
#include "engine/ui/ui_image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_mesh_builder.h"

namespace engine {
namespace {

// The four points run round the rectangle from (x0, y0), so both triangles share the diagonal from
// first to first + 2. Indices start at the number of points already in the shape, which lets a
// rectangle be appended to a shape that isn't empty.
void AddRect(UiImage::Shape& out, float x0, float y0, float x1, float y1) {
  const uint32_t first = static_cast<uint32_t>(out.points.size());
  out.points.insert(out.points.end(), {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
  out.triangles.insert(out.triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

// Where a ray from the centre at `degrees` leaves the unit square.
Vec2 SquareEdgePoint(float degrees) {
  const float r = degrees * math::kDeg2Rad;
  const Vec2 dir{std::cos(r), std::sin(r)};
  // Dividing by the larger component stretches the ray just until it touches the nearest side. At
  // 45 degrees both components are about 0.707, so reach is about 0.707 and the result is the
  // corner (1, 1). The clamp below takes off any rounding overshoot.
  const float reach = 0.5f / std::max(std::fabs(dir.x), std::fabs(dir.y));
  return glm::clamp(Vec2(0.5f) + dir * reach, Vec2(0), Vec2(1));
}

// Builds a triangle fan: centre, start point, each corner passed, end point. The fan names the
// centre as index 0, so the shape must be empty on entry; BuildShape clears it first.
void AddRadial(UiImage::Shape& out, float amount, UiImage::FillOrigin origin, bool clockwise) {
  static constexpr float kOriginAngle[] = {-90, 0, 90, 180};  // Bottom, Right, Top, Left
  // The mask keeps the index inside the four-entry table whatever value the enumeration holds.
  const float start = kOriginAngle[static_cast<int>(origin) & 3];
  const float sweep = amount * 360.0f;
  const float direction = clockwise ? -1.0f : 1.0f;  // clockwise on screen turns negative in a y-up frame
  const float end = start + direction * sweep;
  constexpr float kEpsilon = 1e-3f;

  out.points.push_back({0.5f, 0.5f});
  out.points.push_back(SquareEdgePoint(start));
  // Corners sit at 45 + 90k degrees; each one crossed is a point of the outline.
  float corner = clockwise ? std::floor((start - 45.0f - kEpsilon) / 90.0f) * 90.0f + 45.0f
                           : std::ceil((start - 45.0f + kEpsilon) / 90.0f) * 90.0f + 45.0f;
  // From Top, clockwise, with amount 0.375, start is 90 and end is -45. The first corner is 45 and
  // is added; the next, -45, equals the end and stops the loop. The epsilon keeps such a corner
  // from being added twice, as the end point follows anyway.
  while (clockwise ? corner > end + kEpsilon : corner < end - kEpsilon) {
    out.points.push_back(SquareEdgePoint(corner));
    corner += direction * 90.0f;
  }
  out.points.push_back(SquareEdgePoint(end));
  for (uint32_t i = 1; i + 1 < out.points.size(); ++i) out.triangles.insert(out.triangles.end(), {0, i, i + 1});
}

}  // namespace

void UiImage::BuildShape(Shape& out) const {
  // Clearing keeps the capacity, so a reused shape doesn't allocate again.
  out.points.clear();
  out.triangles.clear();
  // Room for the largest shape (a radial fill past three corners) from the start.
  out.points.reserve(8);
  out.triangles.reserve(18);
  const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
  switch (fillMethod) {
    case FillMethod::None:
      AddRect(out, 0, 0, 1, 1);
      return;
    case FillMethod::Horizontal:
      if (amount <= 0) return;
      // With amount 0.25, Right covers x from 0.75 to 1. Every other origin, not just Left, fills
      // from the left edge.
      if (fillOrigin == FillOrigin::Right) AddRect(out, 1 - amount, 0, 1, 1);
      else AddRect(out, 0, 0, amount, 1);
      return;
    case FillMethod::Vertical:
      if (amount <= 0) return;
      // Here every origin but Top fills from the bottom, including the default Left.
      if (fillOrigin == FillOrigin::Top) AddRect(out, 0, 1 - amount, 1, 1);
      else AddRect(out, 0, 0, 1, amount);
      return;
    case FillMethod::Radial360:
      if (amount <= 0) return;
      if (amount >= 1) {
        AddRect(out, 0, 0, 1, 1);
        return;
      }
      AddRadial(out, amount, fillOrigin, fillClockwise);
      return;
  }
}

UiRect UiImage::DrawnRect(const UiRect& rect) const {
  const Image* image = sprite.Get();
  if (!preserveAspect || !image || image->width() <= 0 || image->height() <= 0) return rect;
  // The absolute value lets a negative uv size, which mirrors the sprite, still give a usable
  // aspect.
  const float spriteWidth = image->width() * std::fabs(uvRect.z);
  const float spriteHeight = image->height() * std::fabs(uvRect.w);
  if (spriteWidth <= 0 || spriteHeight <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
  const float spriteAspect = spriteWidth / spriteHeight;
  const float rectAspect = rect.width / rect.height;
  UiRect drawn = rect;
  // A 200x100 sprite in a 100x100 rectangle has aspect 2 against 1, so the height becomes 50 and y
  // moves up by 25 to centre it.
  if (spriteAspect > rectAspect) {
    drawn.height = rect.width / spriteAspect;
    drawn.y += (rect.height - drawn.height) * 0.5f;
  } else {
    drawn.width = rect.height * spriteAspect;
    drawn.x += (rect.width - drawn.width) * 0.5f;
  }
  return drawn;
}

void UiImage::Populate(UiMeshBuilder& builder, const UiPlacement& placement, const Color& tint) {
  // One shape buffer for every image: an image first drawn mid-run (a flying
  // coin) finds it grown already.
  thread_local Shape scratch;
  BuildShape(scratch);
  if (scratch.triangles.empty()) return;
  const Color drawColor = Multiply(color, tint);
  if (drawColor.a <= 0) return;
  builder.SetMaterial(sprite.Get(), renderTexture, material);
  const UiRect drawn = DrawnRect(placement.rect);
  // Shape indices count from zero, so they are shifted by the vertices already in the draw list.
  const uint32_t first = static_cast<uint32_t>(builder.list().vertices.size());
  for (const Vec2& p : scratch.points) {
    // The uv comes from the same point as the position, so a partial fill crops the sprite instead
    // of squeezing it.
    const Vec2 uv{uvRect.x + p.x * uvRect.z, uvRect.y + p.y * uvRect.w};
    builder.AddVertex(placement.toWindow.Apply(drawn.PointAt(p)), uv, drawColor);
  }
  for (size_t i = 0; i + 2 < scratch.triangles.size(); i += 3) {
    builder.AddTriangle(first + scratch.triangles[i], first + scratch.triangles[i + 1], first + scratch.triangles[i + 2]);
  }
}

}  // namespace engine
