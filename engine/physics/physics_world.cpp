// The physics world: registration, the fixed step, contacts and ray queries.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {
// The occupied-world bounds are rebuilt this often (steps), so they shrink as the map scrolls on.
constexpr uint32_t kBoundsRebuildIntervalSteps = 500;
// A window of play holds a few hundred contacts at most (cubes, creatures and
// items on their tiles); a step begins or ends far fewer.
constexpr size_t kContactsReserved = 512;
constexpr size_t kEventsReserved = 128;
constexpr size_t kReceiversReserved = 32;  // components of one object and its body's object
// Coins come a few at a time; more in one step only grow the list once.
constexpr size_t kArrivedBodiesReserved = 32;

bool ValidLayer(int layer) { return layer >= 0 && layer < Layers::kCount; }

bool SameParameters(const float a[6], const float b[6]) {
  for (int i = 0; i < 6; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}
}  // namespace

Transform* RaycastHit::transform() const {
  Collider* c = collider.Get();
  return c ? &c->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider.Get();
  return c ? c->attachedRigidbody() : nullptr;
}

PhysicsWorld& PhysicsWorld::Main() {
  // Never destroyed: colliders in scenes torn down at exit still unregister safely.
  static PhysicsWorld* world = new PhysicsWorld();
  return *world;
}

void PhysicsWorld::ReserveColliders(size_t colliders) {
  proxies_.reserve(colliders);
  broad_.reserve(colliders);
  broadOwners_.reserve(colliders);
  freeProxies_.reserve(colliders);
  changedList_.reserve(proxies_.capacity());
  flagsDue_.reserve(proxies_.capacity());
  bodyProxies_.reserve(proxies_.capacity());
  editedList_.reserve(proxies_.capacity());
}

PhysicsWorld::PhysicsWorld() {
  std::fill(std::begin(layerMasks_), std::end(layerMasks_), Layers::kEverything);
  // Room for the contacts of a busy stretch of play and the events of a step,
  // so contacts beginning and ending never grow these lists mid-run.
  contacts_.reserve(kContactsReserved);
  contactKeys_.reserve(kContactsReserved);
  exits_.reserve(kEventsReserved);
  enters_.reserve(kEventsReserved);
  receivers_.reserve(kReceiversReserved);
  endedKeys_.reserve(kEventsReserved);
  arrivedBodies_.reserve(kArrivedBodiesReserved);
}

PhysicsWorld::~PhysicsWorld() {
  for (Proxy& p : proxies_) {
    if (p.collider) p.collider->proxy_ = -1;
  }
  for (Rigidbody* b : bodies_) b->slot_ = -1;
}

// ---------------------------------------------------------------------------
// Registration

void PhysicsWorld::AddCollider(Collider* collider) {
  assert(collider->proxy_ < 0);
  uint32_t index;
  if (!freeProxies_.empty()) {
    index = freeProxies_.back();
    freeProxies_.pop_back();
    proxies_[index] = Proxy{};
    broad_[index] = Broad{};
    broadOwners_[index] = BroadOwner{};
  } else {
    index = static_cast<uint32_t>(proxies_.size());
    proxies_.emplace_back();
    broad_.emplace_back();
    broadOwners_.emplace_back();
    // The lists of proxies hold each at most once: room for all of them,
    // taken as the proxies grow, so a step never grows a list.
    if (changedList_.capacity() < proxies_.capacity()) {
      changedList_.reserve(proxies_.capacity());
      flagsDue_.reserve(proxies_.capacity());
      bodyProxies_.reserve(proxies_.capacity());
      editedList_.reserve(proxies_.capacity());
    }
  }
  Proxy& p = proxies_[index];
  Transform& t = collider->transform();
  p.collider = collider;
  p.kind = collider->kind_;
  p.owner = collider->gameObject();
  p.transform = &t;
  p.changed = false;
  broadOwners_[index].owner = p.owner;
  collider->proxy_ = static_cast<int>(index);
  ++colliderCount_;
  p.nextOnTransform = t.watchHead();
  t.SetWatchHead(static_cast<int32_t>(index));
  MarkChanged(index);
  // Its shape and flags are unknown until the next look: the transform goes
  // on the noted list, and the shape is built from whatever fields are set by then.
  t.NoteWatchers(Transform::kNotePlace | Transform::kNoteObject);
  Transform::NoteChange();
}

void PhysicsWorld::RemoveCollider(Collider* collider) {
  const int index = collider->proxy_;
  assert(index >= 0 && static_cast<size_t>(index) < proxies_.size() && proxies_[index].collider == collider);
  Proxy& p = proxies_[index];
  if (p.inGrid) grid_.Remove(static_cast<uint32_t>(index), p.cells);
  // Off its transform's list of watchers. The transform outlives its
  // components (they go first when an object is destroyed).
  Transform* t = p.transform;
  if (t->watchHead() == index) {
    t->SetWatchHead(p.nextOnTransform);
  } else {
    for (int32_t i = t->watchHead(); i >= 0; i = proxies_[i].nextOnTransform) {
      if (proxies_[i].nextOnTransform == index) {
        proxies_[i].nextOnTransform = p.nextOnTransform;
        break;
      }
    }
  }
  const uint32_t slot = static_cast<uint32_t>(index);
  if (p.listedBody) std::erase(bodyProxies_, slot);
  if (p.listedDeep) std::erase(deepProxies_, slot);
  // Left in the other short lists: a free slot there is skipped, and one
  // taken again is only looked at once more.
  p = Proxy{};
  broad_[index] = Broad{};
  broadOwners_[index] = BroadOwner{};
  p.collider = nullptr;
  freeProxies_.push_back(static_cast<uint32_t>(index));
  collider->proxy_ = -1;
  --colliderCount_;
  // Its contacts end on the next step, which still delivers the exits.
}

void PhysicsWorld::AddBody(Rigidbody* body) {
  assert(body->slot_ < 0);
  body->slot_ = static_cast<int>(bodies_.size());
  bodies_.push_back(body);
  ++bodyEpoch_;
  arrivedBodies_.emplace_back(body);
}

void PhysicsWorld::NoteEdit(uint32_t index) {
  Proxy& p = proxies_[index];
  p.edited = true;
  if (p.listedEdit) return;
  p.listedEdit = true;
  editedList_.push_back(index);
}

void PhysicsWorld::QueueFlagsUnder(const Transform& top) {
  for (int32_t i = top.watchHead(); i >= 0; i = proxies_[i].nextOnTransform) QueueFlags(static_cast<uint32_t>(i));
  const int children = top.childCount();
  for (int c = 0; c < children; ++c) {
    if (const Transform* child = top.GetChild(c)) QueueFlagsUnder(*child);
  }
}

// A body that goes needs no walk: every proxy it carried is on bodyProxies_,
// whose flags (and bodies, as the epoch moved) every step reads again.
void PhysicsWorld::RemoveBody(Rigidbody* body) {
  const int slot = body->slot_;
  assert(slot >= 0 && static_cast<size_t>(slot) < bodies_.size() && bodies_[slot] == body);
  bodies_[slot] = bodies_.back();
  bodies_[slot]->slot_ = slot;
  bodies_.pop_back();
  body->slot_ = -1;
  ++bodyEpoch_;
}

// ---------------------------------------------------------------------------
// Layers

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (!ValidLayer(a) || !ValidLayer(b)) {
    Log::Warning("[Physics] SetLayerCollision: layer out of range (" + std::to_string(a) + ", " +
                 std::to_string(b) + "); ignored");
    return;
  }
  if (collide) {
    layerMasks_[a] |= 1u << b;
    layerMasks_[b] |= 1u << a;
  } else {
    layerMasks_[a] &= ~(1u << b);
    layerMasks_[b] &= ~(1u << a);
  }
  matrixChanged_ = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (!ValidLayer(a) || !ValidLayer(b)) return false;
  return (layerMasks_[a] & (1u << b)) == 0;
}

void PhysicsWorld::Reset() {
  contacts_.clear();
  contactKeys_.clear();
  exits_.clear();
  enters_.clear();
  gravity_ = Vec3(0, kDefaultGravity, 0);
  std::fill(std::begin(layerMasks_), std::end(layerMasks_), Layers::kEverything);
  matrixChanged_ = true;
  autoSyncTransforms_ = true;
}

bool PhysicsWorld::InContact(const Collider& a, const Collider& b) const {
  return std::binary_search(contactKeys_.begin(), contactKeys_.end(), PairKey(a, b));
}

// ---------------------------------------------------------------------------
// Proxies

bool PhysicsWorld::RefreshShape(Proxy& p) {
  ++shapeChecks_;
  Transform* t = p.transform;
  // Only a setter changes the collider's numbers, so an unedited collider
  // need not be read: they are the ones kept here.
  bool parametersSame = true;
  if (p.edited) {
    float parameters[6];
    p.collider->ShapeParameters(parameters);
    if (!SameParameters(parameters, p.parameters)) {
      parametersSame = false;
      std::copy(parameters, parameters + 6, p.parameters);
    }
    p.edited = false;
  }
  // Nothing above it changed since the shape was built: the transforms
  // themselves need not be read (in a window they are out of the caches).
  if (p.shapeValid && p.chainDepth >= 0 && p.worldStamp == t->worldStamp() && parametersSame) return false;

  // Unchanged local values all the way up the chain mean an unchanged world
  // shape; comparing them is far cheaper than rebuilding the matrix. The
  // transforms themselves being the same means the same parents (and body).
  bool valuesSame = p.shapeValid && p.chainDepth >= 0 && parametersSame;
  bool structureSame = p.chainDepth != kChainNotCached;
  int depth = 0;
  const Transform* level = t;
  for (; level && depth < kChainCacheDepth; level = level->parent(), ++depth) {
    const ChainLevel& cached = p.chain[depth];
    if (cached.transform != level) {
      structureSame = valuesSame = false;
      break;
    }
    if (valuesSame && (cached.position != level->localPosition() || cached.rotation != level->localRotation() ||
                       cached.scale != level->localScale())) {
      valuesSame = false;
    }
  }
  if (structureSame && (level ? kChainTooDeep : depth) != p.chainDepth) structureSame = valuesSame = false;
  if (valuesSame) {
    // Set to the same values: the stamp may be kept once the matrix is current.
    if (t->worldMatrixCurrent()) p.worldStamp = t->worldStamp();
    return false;
  }

  depth = 0;
  level = t;
  for (; level && depth < kChainCacheDepth; level = level->parent(), ++depth) {
    p.chain[depth] = {level, level->localPosition(), level->localRotation(), level->localScale()};
  }
  p.chainDepth = level ? kChainTooDeep : depth;  // too deep: recompute every time
  // A new parent may bring another rigid body.
  if (!structureSame) p.bodyEpoch = 0;

  // As the collider's ComputeWorldShape does, from the numbers kept here.
  const Vec3 center(p.parameters[0], p.parameters[1], p.parameters[2]);
  p.shape = p.kind == WorldShape::Kind::Box
                ? WorldShape::Box(t->localToWorldMatrix(), center,
                                  Vec3(p.parameters[3], p.parameters[4], p.parameters[5]))
                : WorldShape::Sphere(t->localToWorldMatrix(), center, p.parameters[3]);
  p.shapeValid = true;
  // The shape was built from the current matrix, so any later change shows in the stamp.
  p.worldStamp = t->worldStamp();
  const BroadPhaseGrid::CellRange range = grid_.RangeOf(p.shape.bounds);
  const uint32_t index = static_cast<uint32_t>(&p - proxies_.data());
  if (!p.inGrid) {
    grid_.Insert(index, range);
  } else if (!(range == p.cells)) {
    grid_.Remove(index, p.cells);
    grid_.Insert(index, range);
  }
  p.cells = range;
  p.inGrid = true;
  Broad& broad = broad_[index];
  broad.bounds = p.shape.bounds;
  broad.live = true;
  return true;
}

Rigidbody* PhysicsWorld::BodyOf(Proxy& p) {
  if (p.bodyEpoch != bodyEpoch_) {
    p.body = p.collider->attachedRigidbody();
    p.bodyEpoch = bodyEpoch_;
  }
  return p.body.Get();
}

void PhysicsWorld::RefreshFlags(Proxy& p) {
  Collider* c = p.collider;
  GameObject* go = p.owner;
  Rigidbody* body = BodyOf(p);
  const bool participates = go && !go->destroyRequested() && c->isActiveAndEnabled() &&
                            (!body || body->detectCollisions);
  const bool trigger = c->isTrigger();
  const int layer = go ? go->layer() : 0;
  const uint32_t index = static_cast<uint32_t>(c->proxy_);
  Broad& broad = broad_[index];
  BroadOwner& owner = broadOwners_[index];
  if (participates != broad.participates || layer != owner.layer || trigger != broad.trigger) MarkChanged(index);
  broad.participates = participates;
  broad.layer = static_cast<uint8_t>(layer & 31);
  owner.layer = layer;
  broad.trigger = trigger;
  owner.stepBody = body;
  if (body && !p.listedBody) {
    p.listedBody = true;
    bodyProxies_.push_back(index);
  }
}

void PhysicsWorld::MarkChanged(uint32_t index) {
  Proxy& p = proxies_[index];
  p.changed = true;
  if (!p.listedChanged) {
    p.listedChanged = true;
    changedList_.push_back(index);
  }
}

void PhysicsWorld::QueueRefresh(uint32_t index) {
  Proxy& p = proxies_[index];
  if (!p.collider || p.listedRefresh) return;
  p.listedRefresh = true;
  refreshQueue_.push_back(index);
}

void PhysicsWorld::QueueFlags(uint32_t index) {
  Proxy& p = proxies_[index];
  if (!p.collider || p.flagsDue) return;
  p.flagsDue = true;
  flagsDue_.push_back(index);
}

void PhysicsWorld::GrowBounds(const Bounds& bounds) {
  if (!worldBoundsValid_) {
    worldBounds_ = bounds;
    worldBoundsValid_ = true;
  } else {
    worldBounds_.min = glm::min(worldBounds_.min, bounds.min);
    worldBounds_.max = glm::max(worldBounds_.max, bounds.max);
  }
}

void PhysicsWorld::RebuildBounds() {
  worldBoundsValid_ = false;
  for (const Proxy& p : proxies_) {
    if (p.collider && p.shapeValid) GrowBounds(p.shape.bounds);
  }
  boundsRebuildDue_ = false;
}

void PhysicsWorld::TakeNoted() {
  // Colliders only ever join the main world, so only it watches transforms.
  if (this != &Main()) return;
  Transform::TakeNoted(noted_, notedWhat_);
  for (size_t n = 0; n < noted_.size(); ++n) {
    const Transform* t = noted_[n];
    const uint8_t what = notedWhat_[n];
    for (int32_t i = t->watchHead(); i >= 0; i = proxies_[i].nextOnTransform) {
      const uint32_t index = static_cast<uint32_t>(i);
      if (what & Transform::kNotePlace) QueueRefresh(index);
      // Its object changed (layer, activity, a destroy request): a step reads
      // its flags again, even after a query took the change.
      if (what & Transform::kNoteObject) QueueFlags(index);
    }
  }
  noted_.clear();
}

void PhysicsWorld::RefreshQueued() {
  // In index order, as a walk over every proxy would: the grid's buckets keep
  // the order proxies enter them, and contacts are found in bucket order.
  std::sort(refreshQueue_.begin(), refreshQueue_.end());
  for (uint32_t index : refreshQueue_) {
    Proxy& p = proxies_[index];
    p.listedRefresh = false;
    if (!p.collider) continue;
    if (RefreshShape(p)) {
      MarkChanged(index);
      GrowBounds(p.shape.bounds);
    }
    // Other parents may bring another rigid body.
    if (p.bodyEpoch == 0) QueueFlags(index);
    // A stale matrix left stale would never report its next change.
    if (!p.transform->worldMatrixCurrent()) p.transform->localToWorldMatrix();
    if (p.chainDepth == kChainTooDeep && !p.listedDeep) {
      p.listedDeep = true;
      deepProxies_.push_back(index);
    }
  }
  refreshQueue_.clear();
}

void PhysicsWorld::Sync(bool step) {
  TakeNoted();
  const bool anyChange = Transform::changeCount() != syncedChangeCount_;
  if (step || anyChange) {
    // Chains too deep for the cache are compared in full every time.
    size_t kept = 0;
    for (uint32_t index : deepProxies_) {
      Proxy& p = proxies_[index];
      if (!p.collider || p.chainDepth != kChainTooDeep) {
        p.listedDeep = false;
        continue;
      }
      deepProxies_[kept++] = index;
      QueueRefresh(index);
    }
    deepProxies_.resize(kept);
  }
  if (step) {
    // Only the colliders whose setters ran; an edit undone before the step is no change.
    for (uint32_t index : editedList_) {
      Proxy& p = proxies_[index];
      p.listedEdit = false;
      if (!p.collider) continue;
      float parameters[6];
      p.collider->ShapeParameters(parameters);
      if (!SameParameters(parameters, p.parameters)) QueueRefresh(index);
      if (p.collider->isTrigger() != broad_[index].trigger) QueueFlags(index);
    }
    editedList_.clear();
    // A body that came may carry the colliders on its object and below.
    for (const Ref<Rigidbody>& arrived : arrivedBodies_) {
      if (const Rigidbody* body = arrived.Get(); body && body->gameObject()) QueueFlagsUnder(body->transform());
    }
    arrivedBodies_.clear();
  }
  RefreshQueued();
  if (boundsRebuildDue_) RebuildBounds();
  syncedChangeCount_ = Transform::changeCount();
  if (!step) return;

  for (uint32_t index : flagsDue_) {
    Proxy& p = proxies_[index];
    p.flagsDue = false;
    if (p.collider) RefreshFlags(p);
  }
  flagsDue_.clear();
  // Whether a body detects collisions is a plain field, so those few are read every step.
  size_t kept = 0;
  for (uint32_t index : bodyProxies_) {
    Proxy& p = proxies_[index];
    if (!p.collider || !p.listedBody) continue;
    RefreshFlags(p);
    if (!broadOwners_[index].stepBody) {
      p.listedBody = false;
      continue;
    }
    bodyProxies_[kept++] = index;
  }
  bodyProxies_.resize(kept);
}

bool PhysicsWorld::Touchable(uint32_t ia, uint32_t ib) const {
  const Broad& a = broad_[ia];
  const Broad& b = broad_[ib];
  if (!a.participates || !b.participates || ia == ib) return false;
  if (!a.trigger && !b.trigger) return false;
  if ((layerMasks_[a.layer & 31] & (1u << (b.layer & 31))) == 0) return false;
  // Parts of one object, or of one body, never touch each other.
  const BroadOwner& oa = broadOwners_[ia];
  const BroadOwner& ob = broadOwners_[ib];
  if (oa.owner == ob.owner) return false;
  if (oa.stepBody && oa.stepBody == ob.stepBody) return false;
  return true;
}

uint64_t PhysicsWorld::PairKey(const Collider& a, const Collider& b) {
  uint32_t x = a.id().index, y = b.id().index;
  if (x > y) std::swap(x, y);
  return (static_cast<uint64_t>(x) << 32) | y;
}

// ---------------------------------------------------------------------------
// The step

void PhysicsWorld::Step(float dt) {
  if (stepping_) {
    Log::Error("[Physics] Step called from inside a contact callback; ignored");
    return;
  }
  stepping_ = true;

  // Bodies first, so contacts see where they ended up.
  for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->Integrate(dt, gravity_);

  Sync(true);
  if (matrixChanged_) {
    for (uint32_t i = 0; i < proxies_.size(); ++i) {
      if (proxies_[i].collider) MarkChanged(i);
    }
    matrixChanged_ = false;
  }

  // Contacts that ended. Both sides still existing is needed to say goodbye:
  // the callback's argument is the other collider.
  exits_.clear();
  enters_.clear();
  size_t kept = 0;
  for (size_t i = 0; i < contacts_.size(); ++i) {
    Contact& contact = contacts_[i];
    Collider* a = contact.a.Get();
    Collider* b = contact.b.Get();
    bool keep = false;
    bool exit = false;
    if (a && b) {
      if (a->proxy_ < 0 || b->proxy_ < 0) {
        exit = true;
      } else {
        const Proxy& pa = proxies_[a->proxy_];
        const Proxy& pb = proxies_[b->proxy_];
        if (!Touchable(static_cast<uint32_t>(a->proxy_), static_cast<uint32_t>(b->proxy_))) exit = true;
        else if (!pa.changed && !pb.changed) keep = true;
        else keep = collision::Overlap(pa.shape, pb.shape), exit = !keep;
      }
    }
    if (keep) {
      if (kept != i) contacts_[kept] = contact;
      ++kept;
      continue;
    }
    endedKeys_.push_back(contact.key);
    if (exit) exits_.push_back({contact.a, contact.b});
  }
  if (kept != contacts_.size()) {
    contacts_.resize(kept);
    // The ended keys leave the sorted list, which stays sorted: a handful of
    // contacts end per step, while sorting the rest again costs as much as the step.
    std::sort(endedKeys_.begin(), endedKeys_.end());
    std::erase_if(contactKeys_, [this](uint64_t key) {
      return std::binary_search(endedKeys_.begin(), endedKeys_.end(), key);
    });
  }
  endedKeys_.clear();

  // Contacts that began: only a proxy that moved or changed can start one.
  // In index order, as a walk over every proxy would find them.
  std::sort(changedList_.begin(), changedList_.end());
  changedList_.erase(std::unique(changedList_.begin(), changedList_.end()), changedList_.end());
  for (uint32_t i : changedList_) {
    const Proxy& p = proxies_[i];
    if (p.collider && p.changed && broad_[i].participates) FindNewContacts(i);
  }
  for (uint32_t i : changedList_) {
    proxies_[i].changed = false;
    proxies_[i].listedChanged = false;
  }
  changedList_.clear();

  // Callbacks last: they may move, disable, destroy or add colliders, which
  // the next step (or query) picks up.
  for (const Event& e : exits_) Deliver(e, false);
  for (const Event& e : enters_) Deliver(e, true);
  exits_.clear();
  enters_.clear();

  if (++stepsSinceBoundsRebuild_ >= kBoundsRebuildIntervalSteps) {
    boundsRebuildDue_ = true;
    stepsSinceBoundsRebuild_ = 0;
  }
  stepping_ = false;
}

void PhysicsWorld::FindNewContacts(uint32_t index) {
  if (++queryStamp_ == 0) {
    for (Broad& b : broad_) b.queryStamp = 0;
    queryStamp_ = 1;
  }
  const uint32_t stamp = queryStamp_;
  broad_[index].queryStamp = stamp;
  const BroadPhaseGrid::CellRange r = proxies_[index].cells;
  auto consider = [&](uint32_t other) {
    Broad& q = broad_[other];
    if (q.queryStamp == stamp) return;
    q.queryStamp = stamp;
    ConsiderPair(index, other);
  };
  if (BroadPhaseGrid::IsOversized(r)) {
    for (uint32_t j = 0; j < proxies_.size(); ++j) {
      if (proxies_[j].collider) consider(j);
    }
    return;
  }
  for (int x = r.x0; x <= r.x1; ++x) {
    for (int z = r.z0; z <= r.z1; ++z) {
      if (const std::vector<uint32_t>* cell = grid_.Cell(x, z)) {
        for (uint32_t j : *cell) consider(j);
      }
    }
  }
  for (uint32_t j : grid_.oversized()) consider(j);
}

void PhysicsWorld::ConsiderPair(uint32_t index, uint32_t otherIndex) {
  if (!broad_[otherIndex].live || !broad_[index].bounds.Intersects(broad_[otherIndex].bounds)) return;
  if (!Touchable(index, otherIndex)) return;
  const Proxy& a = proxies_[index];
  const Proxy& b = proxies_[otherIndex];
  const uint64_t key = PairKey(*a.collider, *b.collider);
  const auto slot = std::lower_bound(contactKeys_.begin(), contactKeys_.end(), key);
  if (slot != contactKeys_.end() && *slot == key) return;
  if (!collision::Overlap(a.shape, b.shape)) return;
  contactKeys_.insert(slot, key);
  contacts_.push_back({Ref<Collider>(a.collider), Ref<Collider>(b.collider), key});
  enters_.push_back({Ref<Collider>(a.collider), Ref<Collider>(b.collider)});
}

void PhysicsWorld::Deliver(const Event& e, bool enter) {
  Collider* a = e.a.Get();
  Collider* b = e.b.Get();
  if (!a || !b) return;
  DeliverTo(*a, *b, enter);
  a = e.a.Get();
  b = e.b.Get();
  if (!a || !b) return;
  DeliverTo(*b, *a, enter);
}

void PhysicsWorld::DeliverTo(Collider& receiver, Collider& other, bool enter) {
  GameObject* go = receiver.gameObject();
  if (!go) return;
  // An object on its way out hears no goodbyes; a contact that began this step
  // still reaches it, as the destroy only lands at the end of the frame.
  if (!enter && go->destroyRequested()) return;
  receivers_.clear();
  for (const auto& c : go->components()) receivers_.emplace_back(c.get());
  if (Rigidbody* body = receiver.attachedRigidbody()) {
    GameObject* bodyObject = body->gameObject();
    if (bodyObject && bodyObject != go && (enter || !bodyObject->destroyRequested())) {
      for (const auto& c : bodyObject->components()) receivers_.emplace_back(c.get());
    }
  }
  const Ref<Collider> otherRef(&other);
  // By index: a callback may not add to this list, but stay safe if it grows.
  const size_t count = receivers_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = receivers_[i].Get();
    if (!c) continue;
    Collider* o = otherRef.Get();
    if (!o) return;
    if (enter) c->OnTriggerEnter(*o);
    else c->OnTriggerExit(*o);
  }
}

// ---------------------------------------------------------------------------
// Ray queries

bool PhysicsWorld::ProxyPassesQuery(Proxy& p, uint32_t layerMask, QueryTriggers triggers) {
  // Read fresh: a query may come long after the step that last looked.
  if (!p.collider || !p.shapeValid) return false;
  const Collider& c = *p.collider;
  if ((Layers::Mask(p.owner->layer()) & layerMask) == 0) return false;
  if (c.isTrigger() && triggers == QueryTriggers::Ignore) return false;
  if (p.owner->destroyRequested() || !c.isActiveAndEnabled()) return false;
  const Rigidbody* body = BodyOf(p);
  return !body || body->detectCollisions;
}

template <class Visit>
void PhysicsWorld::WalkRay(const Vec3& origin, const Vec3& dir, float maxDistance, Visit&& visit) {
  if (++queryStamp_ == 0) {
    for (Broad& b : broad_) b.queryStamp = 0;
    queryStamp_ = 1;
  }
  const uint32_t stamp = queryStamp_;
  auto consider = [&](uint32_t index) {
    Broad& b = broad_[index];
    if (b.queryStamp == stamp) return;
    b.queryStamp = stamp;
    visit(index);
  };
  for (uint32_t j : grid_.oversized()) consider(j);
  if (!worldBoundsValid_) return;

  // Clip the ray to the occupied world so long rays walk few empty cells.
  float t0 = 0, t1 = maxDistance;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = origin[axis], d = dir[axis];
    const float lo = worldBounds_.min[axis], hi = worldBounds_.max[axis];
    if (std::fabs(d) < 1e-12f) {
      if (o < lo || o > hi) return;
      continue;
    }
    float a = (lo - o) / d, b = (hi - o) / d;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return;
  }

  // Walk the cells the ray's ground projection crosses, nearest first.
  const float cell = grid_.cellSize();
  const Vec3 start = origin + dir * t0;
  const Vec3 end = origin + dir * t1;
  int cx = grid_.CellCoordinate(start.x), cz = grid_.CellCoordinate(start.z);
  const int endX = grid_.CellCoordinate(end.x), endZ = grid_.CellCoordinate(end.z);
  const int stepX = dir.x > 0 ? 1 : (dir.x < 0 ? -1 : 0);
  const int stepZ = dir.z > 0 ? 1 : (dir.z < 0 ? -1 : 0);
  constexpr float kNever = std::numeric_limits<float>::infinity();
  float nextX = kNever, nextZ = kNever, deltaX = kNever, deltaZ = kNever;
  if (stepX != 0) {
    nextX = ((cx + (stepX > 0 ? 1 : 0)) * cell - origin.x) / dir.x;
    deltaX = cell / std::fabs(dir.x);
  }
  if (stepZ != 0) {
    nextZ = ((cz + (stepZ > 0 ? 1 : 0)) * cell - origin.z) / dir.z;
    deltaZ = cell / std::fabs(dir.z);
  }
  int64_t budget = std::abs(static_cast<int64_t>(endX) - cx) + std::abs(static_cast<int64_t>(endZ) - cz) + 2;
  float entered = t0;
  while (budget-- > 0) {
    if (entered > visit.limit()) return;
    if (const std::vector<uint32_t>* list = grid_.Cell(cx, cz)) {
      for (uint32_t j : *list) consider(j);
    }
    if (cx == endX && cz == endZ) return;
    if (nextX < nextZ) {
      cx += stepX;
      entered = nextX;
      nextX += deltaX;
    } else {
      cz += stepZ;
      entered = nextZ;
      nextZ += deltaZ;
    }
    if (entered > t1) return;
  }
}

namespace {
// Keeps the nearest `capacity` hits, sorted, in the caller's buffer.
struct HitCollector {
  const Vec3& origin;
  const Vec3& dir;
  float maxDistance;
  RaycastHit* hits;
  int capacity;
  int count = 0;

  float limit() const { return count == capacity ? hits[count - 1].distance : maxDistance; }
  void Add(Collider* collider, float distance, const Vec3& normal) {
    if (count == capacity && distance >= hits[count - 1].distance) return;
    int pos = count < capacity ? count++ : capacity - 1;
    while (pos > 0 && hits[pos - 1].distance > distance) {
      hits[pos] = hits[pos - 1];
      --pos;
    }
    RaycastHit& h = hits[pos];
    h.collider = collider;
    h.point = origin + dir * distance;
    h.normal = normal;
    h.distance = distance;
  }
};
}  // namespace

int PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hits,
                             int capacity, uint32_t layerMask, QueryTriggers triggers) {
  if (!hits || capacity <= 0) return 0;
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !std::isfinite(length)) {
    Log::Warning("[Physics] Raycast with a zero or invalid direction; no hits");
    return 0;
  }
  if (!(maxDistance >= 0)) return 0;
  const Vec3 dir = direction / length;
  // Colliders may have moved since the last step; queries see them where they are now.
  // Only when some transform changed since the last look: many queries a frame stay cheap.
  if (autoSyncTransforms_ && Transform::changeCount() != syncedChangeCount_) Sync(false);

  HitCollector collector{origin, dir, maxDistance, hits, capacity};
  struct Visitor {
    PhysicsWorld& world;
    HitCollector& collector;
    uint32_t layerMask;
    QueryTriggers triggers;
    float limit() const { return collector.limit(); }
    void operator()(uint32_t index) {
      Proxy& p = world.proxies_[index];
      if (!world.ProxyPassesQuery(p, layerMask, triggers)) return;
      float distance;
      Vec3 normal;
      if (collision::Raycast(p.shape, collector.origin, collector.dir, collector.limit(), distance, normal)) {
        collector.Add(p.collider, distance, normal);
      }
    }
  } visitor{*this, collector, layerMask, triggers};
  WalkRay(origin, dir, maxDistance, visitor);
  return collector.count;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask, QueryTriggers triggers) {
  return RaycastAll(origin, direction, maxDistance, &hit, 1, layerMask, triggers) == 1;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                           QueryTriggers triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

}  // namespace engine
