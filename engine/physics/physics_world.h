// PhysicsWorld: the registry of enabled colliders and rigid bodies, the fixed
// step (integrate bodies, then find trigger contacts and deliver
// OnTriggerEnter / OnTriggerExit), the layer contact matrix and ray queries.
//
// Contacts are kinematic: colliders go where their transforms put them. A pair
// touches when at least one side is a trigger, their layers may touch, and
// neither side is disabled, being destroyed, or on a body with
// detectCollisions off. Two static triggers touch too (tiles and cubes are
// all kinematic). Callbacks reach every component of both objects (and of the
// attached rigid body's object when that is another one).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/broad_phase_grid.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"

namespace engine {

class GameObject;
class Transform;

struct RaycastHit {
  Ref<Collider> collider;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;

  Transform* transform() const;
  Rigidbody* rigidbody() const;
};

// Whether ray queries report trigger colliders.
enum class QueryTriggers { Collide, Ignore };

class PhysicsWorld {
 public:
  static constexpr float kDefaultGravity = -9.81f;  // metres per second squared, along y

  static PhysicsWorld& Main();

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // One fixed step of `dt` seconds: integrate bodies, then find contacts that
  // began or ended and deliver their callbacks (exits first, then enters).
  void Step(float dt = static_cast<float>(Time::kFixedStep));
  // Room for this many colliders at once (and the lists that hold each at
  // most once), so a crowded stretch later in a run adds them without growing.
  void ReserveColliders(size_t colliders);

  const Vec3& gravity() const { return gravity_; }
  void SetGravity(const Vec3& g) { gravity_ = g; }

  // Layer contact matrix (symmetric). Every pair touches by default.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true) { SetLayerCollision(layerA, layerB, !ignore); }
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  bool LayersCollide(int layerA, int layerB) const { return !GetIgnoreLayerCollision(layerA, layerB); }

  // Every collider along the ray, nearest first, into the caller's buffer (no
  // allocation). When more than `capacity` are hit the nearest are kept.
  // Returns the count written. Colliders containing the origin are not hit.
  int RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hits, int capacity,
                 uint32_t layerMask = Layers::kDefaultRaycastMask,
                 QueryTriggers triggers = QueryTriggers::Collide);
  // The nearest hit along the ray.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
               uint32_t layerMask = Layers::kDefaultRaycastMask, QueryTriggers triggers = QueryTriggers::Collide);
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
               uint32_t layerMask = Layers::kDefaultRaycastMask, QueryTriggers triggers = QueryTriggers::Collide);

  // Queries first bring the colliders whose transforms changed up to date, so
  // they see what moved since the last step. Edits of a collider's own fields
  // (center, size, radius, isTrigger, made through its setters) are taken by the next step. With auto-sync
  // off, queries see the world as of the last step or the last SyncTransforms().
  void SetAutoSyncTransforms(bool on) { autoSyncTransforms_ = on; }
  bool autoSyncTransforms() const { return autoSyncTransforms_; }
  void SyncTransforms() { Sync(false); }

  // Inspection (tests, debug overlays).
  size_t colliderCount() const { return colliderCount_; }
  size_t bodyCount() const { return bodies_.size(); }
  size_t contactCount() const { return contacts_.size(); }
  bool InContact(const Collider& a, const Collider& b) const;
  size_t gridCellCount() const { return grid_.cellCount(); }
  // How many times a proxy's shape was looked at, since the world was made.
  uint64_t shapeChecks() const { return shapeChecks_; }

  // Forgets contacts and restores default gravity, layer matrix and auto-sync; registered
  // colliders and bodies stay (they belong to live objects). For tests.
  void Reset();

  static constexpr float kInfinity = 1e30f;

 private:
  friend class Collider;
  friend class Rigidbody;

  // How deep a transform chain is cached for change detection; deeper chains
  // are recomputed every time.
  static constexpr int kChainCacheDepth = 6;
  static constexpr int kChainNotCached = -1;
  static constexpr int kChainTooDeep = -2;
  struct ChainLevel {
    const Transform* transform = nullptr;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
  };
  // In the order a moved collider's refresh reads them: the first line
  // holds what decides whether anything is to be done and the numbers the
  // shape is built from, so the collider itself is read only after an edit;
  // the cells and the chain follow, then the shape.
  struct alignas(64) Proxy {
    Collider* collider = nullptr;  // null: free slot
    Transform* transform = nullptr;
    int chainDepth = kChainNotCached;  // levels cached, or kChainTooDeep
    uint32_t worldStamp = 0;           // the transform's, when the shape was last found current
    WorldShape::Kind kind = WorldShape::Kind::Box;
    bool shapeValid = false;
    bool edited = true;   // the collider's numbers may differ from `parameters`
    bool changed = true;  // moved, edited or (re)joined since the last step
    // Which of the world's short lists hold this proxy.
    bool listedChanged = false;
    bool listedRefresh = false;
    bool flagsDue = false;
    bool listedBody = false;
    bool listedDeep = false;
    bool listedEdit = false;
    bool inGrid = false;
    float parameters[6] = {};  // the collider's numbers (center, size or radius) as last read
    int32_t nextOnTransform = -1;  // the next proxy placed by the same transform
    BroadPhaseGrid::CellRange cells;
    uint32_t bodyEpoch = 0;
    ChainLevel chain[kChainCacheDepth];
    WorldShape shape;
    GameObject* owner = nullptr;
    Ref<Rigidbody> body;
  };
  // What a pair or ray test reads first, side by side for every proxy: most
  // candidates are turned down on these alone, without reading the proxy.
  // Two to a cache line, as a step's pair tests read many of them.
  // The flags are refreshed at the start of each step; valid until its callbacks run.
  struct alignas(32) Broad {
    Bounds bounds;
    uint32_t queryStamp = 0;
    uint8_t layer = 0;          // the object's layer & 31
    bool live = false;          // a collider with a shape
    bool participates = false;  // may take part in contacts this step
    bool trigger = false;
  };
  // Read only for the few candidates whose bounds meet (by proxy index).
  struct BroadOwner {
    GameObject* owner = nullptr;
    Rigidbody* stepBody = nullptr;
    int layer = 0;  // as the object has it; Broad keeps the bits a pair test reads
  };
  struct Contact {
    Ref<Collider> a;
    Ref<Collider> b;
    uint64_t key;
  };
  struct Event {
    Ref<Collider> a;
    Ref<Collider> b;
  };

  void AddCollider(Collider* collider);
  void RemoveCollider(Collider* collider);
  void AddBody(Rigidbody* body);
  void RemoveBody(Rigidbody* body);
  // A collider's setter changed one of its numbers.
  void NoteEdit(uint32_t index);
  // The proxies a body that came since the last step may carry: those on its
  // object and below, as a collider's body is the nearest one up its parents.
  void QueueFlagsUnder(const Transform& top);

  // Brings a proxy's shape and grid cells up to date; true when it moved.
  bool RefreshShape(Proxy& proxy);
  // Brings up to date what changed since the last look: the proxies whose
  // transforms or objects reported a change, and with `step` also edited
  // collider fields and what a contact needs. Only those are read.
  void Sync(bool step);
  void TakeNoted();
  void QueueRefresh(uint32_t index);
  void RefreshQueued();
  void QueueFlags(uint32_t index);
  void MarkChanged(uint32_t index);
  void GrowBounds(const Bounds& bounds);
  void RebuildBounds();
  void RefreshFlags(Proxy& proxy);
  Rigidbody* BodyOf(Proxy& proxy);
  bool Touchable(uint32_t a, uint32_t b) const;
  static uint64_t PairKey(const Collider& a, const Collider& b);
  void FindNewContacts(uint32_t index);
  void ConsiderPair(uint32_t index, uint32_t otherIndex);
  void Deliver(const Event& event, bool enter);
  void DeliverTo(Collider& receiver, Collider& other, bool enter);
  bool ProxyPassesQuery(Proxy& proxy, uint32_t layerMask, QueryTriggers triggers);
  template <class Visit>
  void WalkRay(const Vec3& origin, const Vec3& direction, float maxDistance, Visit&& visit);

  Vec3 gravity_{0, kDefaultGravity, 0};
  uint32_t layerMasks_[Layers::kCount];
  bool matrixChanged_ = false;

  std::vector<Proxy> proxies_;
  std::vector<Broad> broad_;  // by proxy index
  std::vector<BroadOwner> broadOwners_;  // by proxy index
  // Short lists of proxy indices, so a step touches only what changed.
  std::vector<Transform*> noted_;        // transforms taken from Transform::TakeNoted
  std::vector<uint8_t> notedWhat_;       // and what changed of each
  std::vector<uint32_t> refreshQueue_;   // shapes to bring up to date, in index order
  std::vector<uint32_t> flagsDue_;       // contact flags to read again at the next step
  std::vector<uint32_t> changedList_;    // proxies with `changed` set
  std::vector<uint32_t> bodyProxies_;    // proxies on a rigid body: its detectCollisions is a plain field
  std::vector<uint32_t> deepProxies_;    // chains too deep to cache: looked at on every sync
  std::vector<uint32_t> editedList_;     // proxies whose collider's setters ran since the last step
  std::vector<Ref<Rigidbody>> arrivedBodies_;  // bodies that came since the last step
  uint64_t shapeChecks_ = 0;
  std::vector<uint32_t> freeProxies_;
  size_t colliderCount_ = 0;
  BroadPhaseGrid grid_;
  Bounds worldBounds_;  // union of every proxy's bounds, to clip long rays
  bool worldBoundsValid_ = false;
  bool boundsRebuildDue_ = false;
  uint32_t queryStamp_ = 0;

  std::vector<Rigidbody*> bodies_;
  uint32_t bodyEpoch_ = 1;

  std::vector<Contact> contacts_;
  // The keys of contacts_, sorted: a flat list that keeps its storage, so
  // contacts beginning and ending allocate nothing once it has grown.
  std::vector<uint64_t> contactKeys_;
  std::vector<uint64_t> endedKeys_;  // of the contacts a step found ended
  std::vector<Event> exits_;
  std::vector<Event> enters_;
  std::vector<Ref<Component>> receivers_;
  bool stepping_ = false;
  bool autoSyncTransforms_ = true;
  uint64_t syncedChangeCount_ = 0;  // Transform::changeCount() when shapes were last brought up to date
  uint32_t stepsSinceBoundsRebuild_ = 0;
};

}  // namespace engine
