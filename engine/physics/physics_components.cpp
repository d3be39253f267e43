// Rigidbody, colliders and the character controller: thin components over the
// physics server. Their server objects are made by PhysicsSubsystem::Sync once the
// object is in the scene.
#include "engine/core/log.h"
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

namespace ic {

namespace {
// Connects the scene's physics components to the PhysicsWorld and loads mesh and terrain data for
// colliders. Components register with the subsystem on attach and unregister on destruction, and
// without a running subsystem they just keep their fields. Rigidbody setters store the value and
// pass it on through the handle, while calls that must act on a body first have a pending one made
// through body(). Collider setters mark the collider as changed, and its shape() describes the
// result as a ShapeDesc. CharacterController moves its capsule through the world and writes the
// resulting position back to the transform.
PhysicsWorld* World() {
    PhysicsSubsystem* s = PhysicsSubsystem::TryGet();
    return s ? &s->world() : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Rigidbody

Rigidbody::~Rigidbody() {
    // The subsystem holds raw pointers to its components, so this one must leave its lists before
    // the memory goes.
    if (PhysicsSubsystem* s = PhysicsSubsystem::TryGet()) s->Unregister(*this);
}

void Rigidbody::OnAttach() {
    if (PhysicsSubsystem* s = PhysicsSubsystem::TryGet()) s->Register(*this);
}

// Makes a pending body on demand, so a force or velocity given right after attaching is not lost.
// The handle can still be invalid afterwards, for instance when no subsystem runs.
BodyId Rigidbody::body() const {
    if (!handle_.IsValid() && pending_)
        if (PhysicsSubsystem* s = PhysicsSubsystem::TryGet()) s->SyncPending();
    return handle_;
}

// The negated test also catches NaN. A refused value leaves the old mass in place. Passing handle_
// rather than body() is enough here: if no body exists yet, the world ignores the call and mass_
// keeps the value.
void Rigidbody::setMass(float kg) {
    if (!(kg > 0.0f) || !std::isfinite(kg)) {
        Log::Warning(gameObject().transform().path() + ": Rigidbody mass must be above 0, got " + std::to_string(kg));
        return;
    }
    mass_ = kg;
    if (PhysicsWorld* w = World()) w->SetMass(handle_, kg);
}

void Rigidbody::setDrag(float d) {
    drag_ = std::max(d, 0.0f);
    if (PhysicsWorld* w = World()) w->SetDrag(handle_, drag_);
}

void Rigidbody::setAngularDrag(float d) {
    angularDrag_ = std::max(d, 0.0f);
    if (PhysicsWorld* w = World()) w->SetAngularDrag(handle_, angularDrag_);
}

void Rigidbody::setUseGravity(bool g) {
    useGravity_ = g;
    if (PhysicsWorld* w = World()) w->SetUseGravity(handle_, g);
}

void Rigidbody::setIsKinematic(bool k) {
    if (isKinematic_ == k) return;
    isKinematic_ = k;
    PhysicsWorld* w = World();
    if (!w || !handle_.IsValid()) return;
    // A pose set on the transform since the last step belongs to the old mode.
    const Transform& t = transform();
    // The pending pose goes over as a teleport before the mode changes, so it is not taken for a
    // kinematic move with a velocity. Noting the version marks this pose as handed over.
    if (t.version() != poseVersion_) {
        w->SetBodyPose(handle_, t.position(), t.rotation());
        poseVersion_ = t.version();
    }
    w->SetKinematic(handle_, k);
}

// Bits outside kFreezeAll are dropped.
void Rigidbody::setConstraints(int bits) {
    constraints_ = uint32_t(bits) & kFreezeAll;
    if (PhysicsWorld* w = World()) w->SetConstraints(handle_, constraints_);
}

// Changes the rotation bits alone; frozen position axes stay as they were.
void Rigidbody::setFreezeRotation(bool f) {
    setConstraints(int(f ? (constraints_ | kFreezeRotation) : (constraints_ & ~uint32_t(kFreezeRotation))));
}

// Reads through handle_ without making a pending body, so such a body reports zero. setVelocity
// goes through body() and does make it.
Vec3 Rigidbody::velocity() const {
    PhysicsWorld* w = World();
    return w ? w->Velocity(handle_) : Vec3(0.0f);
}

void Rigidbody::setVelocity(Vec3 v) {
    if (PhysicsWorld* w = World()) w->SetVelocity(body(), v);
}

Vec3 Rigidbody::angularVelocity() const {
    PhysicsWorld* w = World();
    return w ? w->AngularVelocity(handle_) : Vec3(0.0f);
}

void Rigidbody::setAngularVelocity(Vec3 av) {
    if (PhysicsWorld* w = World()) w->SetAngularVelocity(body(), av);
}

// The body's own pose, which can lag behind a transform that was moved since the last step. Before
// the body exists, the transform answers.
Vec3 Rigidbody::position() const {
    PhysicsWorld* w = World();
    return (w && handle_.IsValid()) ? w->BodyPosition(handle_) : transform().position();
}

Quat Rigidbody::rotation() const {
    PhysicsWorld* w = World();
    return (w && handle_.IsValid()) ? w->BodyRotation(handle_) : transform().rotation();
}

Vec3 Rigidbody::GetPointVelocity(Vec3 p) const {
    PhysicsWorld* w = World();
    return w ? w->PointVelocity(handle_, p) : Vec3(0.0f);
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
    if (PhysicsWorld* w = World()) w->AddForce(body(), f, mode);
}

// Turns the force from body axes to world axes: after a quarter turn about y, (0, 0, 1) pushes
// along (1, 0, 0).
void Rigidbody::AddRelativeForce(Vec3 f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    if (PhysicsWorld* w = World()) w->AddForceAtPosition(body(), f, p, mode);
}

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
    if (PhysicsWorld* w = World()) w->AddTorque(body(), t, mode);
}

void Rigidbody::AddRelativeTorque(Vec3 t, ForceMode mode) {
    if (PhysicsWorld* w = World()) w->AddRelativeTorque(body(), t, mode);
}

// The check through body() also fills handle_, which the next line uses. The world takes the new
// pose at once, so MovePosition followed by MoveRotation keeps both changes: the second call reads
// back what the first one set.
void Rigidbody::MovePosition(Vec3 p) {
    PhysicsWorld* w = World();
    if (!w || !body().IsValid()) return;
    w->MoveKinematic(handle_, p, w->BodyRotation(handle_));
}

void Rigidbody::MoveRotation(Quat q) {
    PhysicsWorld* w = World();
    if (!w || !body().IsValid()) return;
    w->MoveKinematic(handle_, w->BodyPosition(handle_), q);
}

bool Rigidbody::IsSleeping() const {
    PhysicsWorld* w = World();
    return w && w->IsSleeping(handle_);
}

void Rigidbody::Sleep() {
    if (PhysicsWorld* w = World()) w->Sleep(body());
}

void Rigidbody::WakeUp() {
    if (PhysicsWorld* w = World()) w->WakeUp(body());
}

// ---------------------------------------------------------------------------------------------
// Collider

Collider::~Collider() {
    if (PhysicsSubsystem* s = PhysicsSubsystem::TryGet()) s->Unregister(*this);
}

void Collider::OnAttach() {
    if (PhysicsSubsystem* s = PhysicsSubsystem::TryGet()) s->Register(*this);
}

void Collider::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    ShapeChanged();
}

void Collider::setIsTrigger(bool t) {
    if (isTrigger_ == t) return;
    isTrigger_ = t;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const { return body_.get(); }

Aabb Collider::bounds() const {
    PhysicsWorld* w = World();
    if (!w) return {};
    // Pending setter changes go in first, so the box fits the current shape. TryGet() cannot be
    // null here, because World() has just found the subsystem.
    PhysicsSubsystem::TryGet()->SyncPending();
    return w->ColliderBounds(handle_);
}

// Reports the change without rebuilding anything; the subsystem reads the new shape at a later
// sync. With no subsystem, the changed fields are all that remains.
void Collider::ShapeChanged() {
    if (PhysicsSubsystem* s = PhysicsSubsystem::TryGet()) s->MarkShapeDirty(*this);
}

void BoxCollider::setCenter(Vec3 c) {
    center_ = c;
    ShapeChanged();
}
// Signs are dropped: (-2, 1, 3) is stored as (2, 1, 3).
void BoxCollider::setSize(Vec3 s) {
    size_ = glm::abs(s);
    ShapeChanged();
}
ShapeDesc BoxCollider::shape() const {
    ShapeDesc d;
    d.type = ShapeType::Box;
    d.center = center_;
    d.size = size_;
    return d;
}

void SphereCollider::setCenter(Vec3 c) {
    center_ = c;
    ShapeChanged();
}
void SphereCollider::setRadius(float r) {
    radius_ = std::abs(r);
    ShapeChanged();
}
ShapeDesc SphereCollider::shape() const {
    ShapeDesc d;
    d.type = ShapeType::Sphere;
    d.center = center_;
    d.radius = radius_;
    return d;
}

// This setter and the two below return early on an unchanged value, so repeating the same value
// each frame does not mark the shape as changed.
void CapsuleCollider::setCenter(Vec3 c) {
    if (c == center_) return;
    center_ = c;
    ShapeChanged();
}
void CapsuleCollider::setRadius(float r) {
    r = std::abs(r);
    if (r == radius_) return;
    radius_ = r;
    ShapeChanged();
}
void CapsuleCollider::setHeight(float h) {
    // The sign goes before the comparison, so -2 counts as unchanged when the height is 2.
    h = std::abs(h);
    if (h == height_) return;
    height_ = h;
    ShapeChanged();
}
void CapsuleCollider::setDirection(int d) {
    if (d < 0 || d > 2) {
        Log::Warning(gameObject().transform().path() + ": CapsuleCollider direction must be 0, 1 or 2, got " +
                     std::to_string(d));
        return;
    }
    direction_ = d;
    ShapeChanged();
}
ShapeDesc CapsuleCollider::shape() const {
    ShapeDesc d;
    d.type = ShapeType::Capsule;
    d.center = center_;
    d.radius = radius_;
    d.height = height_;
    d.direction = direction_;
    return d;
}

// Optional hook shared by the mesh colliders; shape() asks it for a mesh when no path is set.
std::function<std::shared_ptr<const CollisionMesh>(GameObject&)> MeshCollider::findMesh;

// Clearing looked_ makes the next shape() call load the new path; the old mesh is let go at once.
void MeshCollider::setMesh(std::string path) {
    meshPath_ = std::move(path);
    data_.reset();
    looked_ = false;
    ShapeChanged();
}
void MeshCollider::SetMeshData(std::shared_ptr<const CollisionMesh> mesh) {
    data_ = std::move(mesh);
    // Marks the search as done, so shape() uses the given mesh and does not replace it from the
    // path or the hook. This holds for a null mesh too.
    looked_ = true;
    ShapeChanged();
}
void MeshCollider::setConvex(bool c) {
    convex_ = c;
    ShapeChanged();
}
ShapeDesc MeshCollider::shape() const {
    if (!looked_) {
        // Set before loading, so a failed load is logged once and not repeated on later calls;
        // setMesh allows another try.
        looked_ = true;
        if (!meshPath_.empty()) {
            std::string error;
            data_ = LoadCollisionMesh(meshPath_, error);
            if (!data_) Log::Error(gameObject().transform().path() + ": MeshCollider: " + error);
        } else if (findMesh) {
            data_ = findMesh(gameObject());
        }
        // A path that failed to load has already logged its error, so this warning is for
        // colliders without a path. The description still goes out, with a null mesh.
        if (!data_ && meshPath_.empty())
            Log::Warning(gameObject().transform().path() + ": MeshCollider has no mesh; it collides with nothing");
    }
    ShapeDesc d;
    d.type = ShapeType::Mesh;
    d.mesh = data_;
    d.convex = convex_;
    return d;
}

std::function<std::shared_ptr<const HeightfieldData>(GameObject&)> TerrainCollider::findTerrain;

// Works like MeshCollider::setMesh: the file is read by the next shape() call, not here.
void TerrainCollider::setTerrainData(std::string path) {
    path_ = std::move(path);
    data_.reset();
    looked_ = false;
    ShapeChanged();
}
void TerrainCollider::SetHeights(std::shared_ptr<const HeightfieldData> heights) {
    data_ = std::move(heights);
    looked_ = true;
    ShapeChanged();
}
ShapeDesc TerrainCollider::shape() const {
    // Same one-time search as in MeshCollider::shape(): the path wins over the hook, and a failure
    // is remembered until new data or a new path is set.
    if (!looked_) {
        looked_ = true;
        if (!path_.empty()) {
            std::string error;
            data_ = LoadHeightfield(path_, error);
            if (!data_) Log::Error(gameObject().transform().path() + ": TerrainCollider: " + error);
        } else if (findTerrain) {
            data_ = findTerrain(gameObject());
        }
        if (!data_ && path_.empty())
            Log::Warning(gameObject().transform().path() + ": TerrainCollider has no terrain data; it collides with nothing");
    }
    ShapeDesc d;
    d.type = ShapeType::Heightfield;
    d.heightfield = data_;
    return d;
}

std::shared_ptr<CollisionMesh> LoadCollisionMesh(const std::string& relPath, std::string& error) {
    std::string text;
    if (!Assets::ReadText(relPath, text, error)) return nullptr;
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // catches.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = relPath + ": not a JSON object";
        return nullptr;
    }
    auto floats = j.find("positions");
    // Nine numbers are the least that make a triangle: three vertices of x, y and z.
    if (floats == j.end() || !floats->is_array() || floats->size() % 3 != 0 || floats->size() < 9) {
        error = relPath + ": \"positions\" must hold x, y, z triples";
        return nullptr;
    }
    auto mesh = std::make_shared<CollisionMesh>();
    for (size_t i = 0; i < floats->size(); i += 3) {
        const Json &x = (*floats)[i], &y = (*floats)[i + 1], &z = (*floats)[i + 2];
        if (!x.is_number() || !y.is_number() || !z.is_number()) {
            error = relPath + ": positions[" + std::to_string(i) + "]: expected numbers";
            return nullptr;
        }
        mesh->vertices.emplace_back(x.get<float>(), y.get<float>(), z.get<float>());
    }
    // Appends one index list to the mesh. The vertices must be read before this runs, since each
    // index is checked against their count.
    auto readIndices = [&](const Json& list, const std::string& where) {
        if (!list.is_array()) {
            error = relPath + ": " + where + " must be a list";
            return false;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            // Negative and fractional numbers fail the unsigned test. The range is checked in 64
            // bits before narrowing, or 4294967296 would turn into index 0.
            if (!list[i].is_number_unsigned() || list[i].get<uint64_t>() >= mesh->vertices.size()) {
                error = relPath + ": " + where + "[" + std::to_string(i) + "]: not a vertex index";
                return false;
            }
            mesh->indices.push_back(list[i].get<uint32_t>());
        }
        return true;
    };
    // A top-level "indices" list wins over "parts". The lists of the parts are joined into one,
    // and parts without indices are skipped.
    if (auto it = j.find("indices"); it != j.end()) {
        if (!readIndices(*it, "indices")) return nullptr;
    } else if (auto parts = j.find("parts"); parts != j.end() && parts->is_array()) {
        for (size_t p = 0; p < parts->size(); ++p)
            if ((*parts)[p].is_object() && (*parts)[p].contains("indices") &&
                !readIndices((*parts)[p]["indices"], "parts[" + std::to_string(p) + "].indices"))
                return nullptr;
    } else {
        // Without any index list, vertices are taken three at a time in file order: six of them
        // give the triangles 0 1 2 and 3 4 5.
        for (uint32_t i = 0; i < mesh->vertices.size(); ++i) mesh->indices.push_back(i);
    }
    if (mesh->indices.size() % 3 != 0 || mesh->indices.empty()) {
        error = relPath + ": the triangle indices do not come in threes";
        return nullptr;
    }
    return mesh;
}

std::shared_ptr<HeightfieldData> LoadHeightfield(const std::string& relPath, std::string& error) {
    std::string text;
    if (!Assets::ReadText(relPath, text, error)) return nullptr;
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = relPath + ": not a JSON object";
        return nullptr;
    }
    auto h = std::make_shared<HeightfieldData>();
    // A missing key yields a null value here and below, which then fails the type test and gets
    // that test's message.
    const Json& cols = j.value("columns", Json());
    const Json& rows = j.value("rows", Json());
    if (!cols.is_number_integer() || !rows.is_number_integer() || cols.get<int>() < 2 || rows.get<int>() < 2 ||
        cols.get<int>() > 4097 || rows.get<int>() > 4097) {
        error = relPath + ": \"columns\" and \"rows\" must be whole numbers from 2 to 4097";
        return nullptr;
    }
    h->columns = cols.get<int>();
    h->rows = rows.get<int>();
    const Json& size = j.value("size", Json());
    if (!size.is_array() || size.size() != 3 || !size[0].is_number() || !size[1].is_number() || !size[2].is_number()) {
        error = relPath + ": \"size\" must be [x, y, z] in metres";
        return nullptr;
    }
    h->size = Vec3(size[0].get<float>(), size[1].get<float>(), size[2].get<float>());
    const Json& heights = j.value("heights", Json());
    // One height per grid point: 3 columns and 2 rows need exactly 6 values.
    if (!heights.is_array() || heights.size() != size_t(h->columns) * size_t(h->rows)) {
        error = relPath + ": \"heights\" must hold columns x rows values";
        return nullptr;
    }
    h->heights.reserve(heights.size());
    for (size_t i = 0; i < heights.size(); ++i) {
        if (!heights[i].is_number()) {
            error = relPath + ": heights[" + std::to_string(i) + "]: expected a number";
            return nullptr;
        }
        // File heights are multiples of size.y: 0.5 with a size.y of 20 is stored as 10 m.
        h->heights.push_back(heights[i].get<float>() * h->size.y);
    }
    return h;
}

// ---------------------------------------------------------------------------------------------
// CharacterController

uint32_t CharacterController::Move(Vec3 motion) {
    // Without a subsystem, or with a collider that is missing or disabled, nothing moves and the
    // flags report no contact. SyncPending comes first so that a controller attached just now can
    // move in the same frame.
    PhysicsSubsystem* s = PhysicsSubsystem::TryGet();
    if (!s) return flags_ = kCollidedNone;
    s->SyncPending();
    PhysicsWorld& w = s->world();
    if (!handle().IsValid() || !w.ColliderEnabled(handle())) return flags_ = kCollidedNone;
    Transform& t = transform();
    const Vec3 before = t.position();
    // The identity rotation keeps the capsule upright however the transform is turned.
    w.SetColliderPose(handle(), before, Quat(1, 0, 0, 0)); // follows teleports of the transform
    flags_ = w.MoveCharacter(handle(), motion, move_);
    const Vec3 after = w.CharacterPosition(handle());
    t.setPosition(after);
    const float dt = Engine::TryGet() ? Engine::Get().deltaTime() : 0.0f;
    // Measured from the distance really covered: asked for 0.1 m but stopped after 0.04 m in 0.02
    // s, the controller reports 2 m/s. A zero time step gives zero, not a division by zero.
    velocity_ = dt > 0 ? (after - before) / dt : Vec3(0.0f);
    return flags_;
}

// Takes a speed in m/s and ignores its y, as gravity supplies the fall. With gravity at -9.81 and
// a 0.02 s frame, a grounded controller starts again at -0.1962 m/s and moves down about 0.004 m,
// so it still presses on the ground. The result is the grounded state after the move.
bool CharacterController::SimpleMove(Vec3 speed) {
    const float dt = Engine::TryGet() ? Engine::Get().deltaTime() : 0.0f;
    if (isGrounded()) fallSpeed_ = 0;
    fallSpeed_ += Physics::gravity().y * dt;
    Move(Vec3(speed.x, fallSpeed_, speed.z) * dt);
    return isGrounded();
}

void CharacterController::setCenter(Vec3 c) {
    center_ = c;
    ShapeChanged();
}
void CharacterController::setRadius(float r) {
    // Keeps the capsule from shrinking to a zero radius.
    radius_ = std::max(std::abs(r), 0.001f);
    ShapeChanged();
}
void CharacterController::setHeight(float h) {
    height_ = std::abs(h);
    ShapeChanged();
}
// This and the next three settings need no ShapeChanged(): they live in move_, which is handed
// over with each Move and so applies from the next one.
void CharacterController::setSlopeLimit(float degrees) { move_.slopeLimit = std::clamp(degrees, 0.0f, 180.0f); }
void CharacterController::setStepOffset(float m) { move_.stepOffset = std::max(m, 0.0f); }
void CharacterController::setSkinWidth(float m) { move_.skinWidth = std::max(m, 0.0001f); }
void CharacterController::setMinMoveDistance(float m) { move_.minMoveDistance = std::max(m, 0.0f); }

// The same capsule description as CapsuleCollider gives, but with the direction fixed at 1.
ShapeDesc CharacterController::shape() const {
    ShapeDesc d;
    d.type = ShapeType::Capsule;
    d.center = center_;
    d.radius = radius_;
    d.height = height_;
    d.direction = 1;
    return d;
}

} // namespace ic
