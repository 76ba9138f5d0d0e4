/*
 * Keeps an object's place as local position, rotation and scale, and derives world values from
 * these through the parent chain. The world matrix is cached: MarkWorldDirty flags it down the
 * subtree, and localToWorldMatrix rebuilds it on the next read. Tree links live in the owning
 * GameObject and, for roots, in the scene, so the parent and sibling calls work on those lists.
 * Transforms with pending notes queue in one shared list, which TakeNoted empties.
 */
#include "engine/scene/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

std::vector<Transform*>& Transform::Noted() {
  // Never destroyed: transforms of objects torn down at exit may still leave it.
  static auto* noted = new std::vector<Transform*>();
  return *noted;
}

Transform::~Transform() {
  // Otherwise TakeNoted would read a dead pointer. With no notes pending, the linear search is
  // skipped.
  if (watchNotes_) std::erase(Noted(), this);
}

void Transform::Note() { Noted().push_back(this); }

// Swaps the queue out, so the storage `out` came with serves the next round. what[i] holds the
// notes of out[i]. The destructor no longer removes a transform taken this way, so use `out`
// before any of them is destroyed.
void Transform::TakeNoted(std::vector<Transform*>& out, std::vector<uint8_t>& what) {
  out.clear();
  out.swap(Noted());
  what.clear();
  for (Transform* t : out) {
    what.push_back(t->watchNotes_);
    t->watchNotes_ = 0;
  }
}

Transform* Transform::parent() const {
  return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* target = newParent ? newParent->owner_ : nullptr;
  if (target == owner_->parent_) return;
  // Refuse cycles: an object cannot go under its own descendant.
  if (newParent && newParent->IsChildOf(this)) return;
  // World values are read while the old parent chain is still in place.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  owner_->SetParentInternal(target);
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const Vec3 parentScale = newParent ? newParent->lossyScale() : Vec3(1);
    Changed();
    // Undoes lossyScale per axis: a world scale of 6 under a parent scale of 2 gives 3. A zero
    // parent axis keeps the world value instead of dividing by zero.
    localScale_ = Vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                       parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                       parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
  }
}

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return &owner_->children_[index]->transform_;
}

Transform* Transform::Find(std::string_view path) const {
  GameObject* found = owner_->Find(path);
  return found ? &found->transform_ : nullptr;
}

ObjectList& Transform::Siblings(GameObject* o) {
  return o->parent_ ? o->parent_->children_ : o->scene_->roots_;
}

void Transform::SetAsLastSibling() { SetSiblingIndex(-1); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

void Transform::SetSiblingIndex(int index) {
  ObjectList& list = Siblings(owner_);
  auto it = std::find(list.begin(), list.end(), owner_);
  if (it == list.end()) return;
  list.erase(it);
  // Checked after the erase, so the index counts the other siblings: among 4 objects, 3 is the
  // last place, and -1 or 4 lands there too.
  if (index < 0 || index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
  list.insert(list.begin() + index, owner_);
}

int Transform::GetSiblingIndex() const {
  ObjectList& list = Siblings(owner_);
  auto it = std::find(list.begin(), list.end(), owner_);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

Vec3 Transform::position() const {
  if (!parent()) return localPosition_;
  return Vec3(localToWorldMatrix()[3]);
}

void Transform::SetPosition(const Vec3& worldPosition) {
  const Transform* p = parent();
  localPosition_ = p ? Vec3(p->worldToLocalMatrix() * Vec4(worldPosition, 1.0f)) : worldPosition;
  Changed();
}

Quat Transform::rotation() const {
  Quat q = localRotation_;
  // Ancestors multiply from the left: parent P under grandparent G gives G * P * local.
  for (const Transform* p = parent(); p; p = p->parent()) q = p->localRotation_ * q;
  return q;
}

void Transform::SetRotation(const Quat& worldRotation) {
  const Transform* p = parent();
  // Cancels the parent's world rotation from the left, the reverse of rotation().
  localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * worldRotation : worldRotation);
  Changed();
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  // A plain product per axis that ignores rotations, so it can differ from the matrix when a
  // rotated object sits under an uneven scale.
  for (const Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}

void Transform::MarkWorldDirty() {
  worldDirty_ = true;
  NoteWatchers(kNotePlace);
  // A clean transform has clean ancestors, so a change above one that has
  // been computed always reaches it here.
  ++worldStamp_;
  for (GameObject* child : owner_->children_) {
    // A dirty child is skipped because everything below it is already dirty: computing a
    // descendant would have cleaned the child too.
    if (!child->transform_.worldDirty_) child->transform_.MarkWorldDirty();
  }
}

const Mat4& Transform::localToWorldMatrix() const {
  if (!worldDirty_) return world_;
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_);
  // Scaling the columns equals multiplying by a scale matrix on the right, so scale applies first,
  // then rotation, then translation.
  local[0] *= localScale_.x;
  local[1] *= localScale_.y;
  local[2] *= localScale_.z;
  const Transform* p = parent();
  // The recursion cleans dirty ancestors first, which keeps the rule MarkWorldDirty relies on.
  world_ = p ? p->localToWorldMatrix() * local : local;
  worldDirty_ = false;
  return world_;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::TransformPoint(const Vec3& local) const {
  return Vec3(localToWorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(worldToLocalMatrix() * Vec4(world, 1.0f));
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  const Quat q = math::AngleAxis(degrees, axis);
  // The offset from the point and the object's own rotation turn by the same q, so the object
  // keeps the same side towards the point.
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
  const Vec3 dir = worldTarget - position();
  // A target at the object's own position gives no direction, so the rotation stays.
  if (glm::length(dir) < 1e-8f) return;
  SetRotation(math::LookRotation(dir, worldUp));
}

// Counts a transform as its own child, which is how SetParent also refuses to put an object under
// itself.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent()) {
    if (t == other) return true;
  }
  return false;
}

}  // namespace engine
