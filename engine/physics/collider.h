// Collider components: the shapes of scene objects for the physics world.
//
// A collider on an object that has a Rigidbody, or whose ancestor has one, is part
// of that body and moves with it; any other collider is static (moving its transform
// moves it, at no cost while it stays put). A trigger collider reports
// OnTriggerEnter/Stay/Exit instead of pushing. Disabling a collider (or deactivating
// its object) takes it out of the world.
//
// Scene fields (all types): "isTrigger", "enabled". Box: "center", "size". Sphere:
// "center", "radius". Capsule: "center", "radius", "height", "direction" (0 X, 1 Y, 2 Z).
// Mesh: "mesh" (a model file in the JSON model format, relative to assets/), "convex".
// Terrain: "terrainData" (a JSON heightfield file, see TerrainCollider).
#pragma once

#include "engine/core/object.h"
#include "engine/physics/physics_world.h"

#include <functional>
#include <memory>
#include <string>

namespace ic {

class Rigidbody;
class PhysicsSubsystem;

class Collider : public Component {
  public:
    ~Collider() override;
    void OnAttach() override;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool t);
    // The rigid body this collider belongs to (on its object or an ancestor), or null.
    Rigidbody* attachedRigidbody() const;
    // World bounding box; empty while the collider is not in the world.
    Aabb bounds() const;
    // Server handle; invalid while the collider is not in the world.
    ColliderId handle() const { return handle_; }

  protected:
    // The shape in the object's own space (centre not yet scaled).
    virtual ShapeDesc shape() const = 0;
    // Called by setters of shape values.
    void ShapeChanged();

  private:
    friend class PhysicsSubsystem;
    bool enabled_ = true;
    bool isTrigger_ = false;
    ColliderId handle_;
    Ref<Rigidbody> body_;          // resolved attachment
    Rigidbody* owner_ = nullptr;   // the body on the same object that syncs this collider
    uint32_t attachVersion_ = ~0u; // PhysicsSubsystem's body-set version it was resolved against
    uint32_t poseVersion_ = ~0u;   // transform version last sent to the server
    size_t componentCount_ = 0;    // object's component count when `report` was decided
    int slot_ = -1;                // index in the system's list
    bool pending_ = false;
    bool shapeDirty_ = false;
    bool dirtyQueued_ = false;
    bool inWorld_ = false;

  protected:
    bool character_ = false; // CharacterController
};

class BoxCollider final : public Collider {
  public:
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);
    Vec3 size() const { return size_; }
    void setSize(Vec3 s); // metres, negative values use their magnitude

  protected:
    ShapeDesc shape() const override;

  private:
    Vec3 center_{0.0f};
    Vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
  public:
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);
    float radius() const { return radius_; }
    void setRadius(float r);

  protected:
    ShapeDesc shape() const override;

  private:
    Vec3 center_{0.0f};
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
  public:
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; } // total, including both caps
    void setHeight(float h);
    int direction() const { return direction_; } // 0 = X, 1 = Y, 2 = Z
    void setDirection(int d);

  protected:
    ShapeDesc shape() const override;

  private:
    Vec3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

class MeshCollider final : public Collider {
  public:
    // When no "mesh" file is set, this finds the object's mesh (the app wires it to
    // the renderer's mesh of the object). May return null.
    static std::function<std::shared_ptr<const CollisionMesh>(GameObject&)> findMesh;

    std::string mesh() const { return meshPath_; }
    void setMesh(std::string path); // model file relative to assets/; loading errors are logged
    void SetMeshData(std::shared_ptr<const CollisionMesh> mesh);
    bool convex() const { return convex_; }
    void setConvex(bool c);

  protected:
    ShapeDesc shape() const override;

  private:
    std::string meshPath_;
    mutable std::shared_ptr<const CollisionMesh> data_;
    mutable bool looked_ = false;
    bool convex_ = false;
};

// Terrain heights. The "terrainData" file:
//   { "columns": 65, "rows": 65, "size": [200, 30, 200], "heights": [0..1 values, row by row] }
// Heights are fractions of size[1]; the terrain spans [0, size x] x [0, size z] from the
// object's position.
class TerrainCollider final : public Collider {
  public:
    // When no file is set, this finds the object's terrain heights (wired by the app). May return null.
    static std::function<std::shared_ptr<const HeightfieldData>(GameObject&)> findTerrain;

    std::string terrainData() const { return path_; }
    void setTerrainData(std::string path);
    void SetHeights(std::shared_ptr<const HeightfieldData> heights); // metres, see HeightfieldData

  protected:
    ShapeDesc shape() const override;

  private:
    std::string path_;
    mutable std::shared_ptr<const HeightfieldData> data_;
    mutable bool looked_ = false;
};

// Reads a model file (positions and triangle indices) as a collision mesh; null with `error` set.
std::shared_ptr<CollisionMesh> LoadCollisionMesh(const std::string& relPath, std::string& error);
// Reads a "terrainData" file; null with `error` set.
std::shared_ptr<HeightfieldData> LoadHeightfield(const std::string& relPath, std::string& error);

} // namespace ic
