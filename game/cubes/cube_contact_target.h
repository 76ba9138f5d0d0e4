// CubeContactTarget: what a cube's contact rules need from a creature it
// touches (bee, snake, frog, shooter flower). A creature derives from Actor
// for its kind and from this for the cube's side of a collision; the cube
// finds it by kind and reaches it through this interface.
#pragma once

namespace dapple {

class CubeContactTarget {
 public:
  virtual ~CubeContactTarget() = default;

  // Set by the first cube contact that counts; later contacts with a marked
  // creature hurt no one. Only the cube's contact rules read and write it.
  bool HitOnce() const { return hitOnce_; }
  void SetHitOnce(bool value) { hitOnce_ = value; }

  // The creature's own death behaviour.
  virtual void Die() = 0;
  // Whether touching the creature hurts nobody right now (frogs answer by
  // their state; every other creature is always dangerous).
  virtual bool IsHarmless() const { return false; }

 private:
  bool hitOnce_ = false;
};

}  // namespace dapple
