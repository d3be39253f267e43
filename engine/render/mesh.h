// Meshes: CPU-side geometry, procedural primitives, the JSON model format and
// the GPU buffers.
//
// Winding: triangles are clockwise seen from their front side, i.e. for a
// triangle (a, b, c) the vector cross(b - a, c - a) points out of the front
// face. Vertex layout on the GPU: location 0 position, 1 normal, 2 uv.
//
// JSON model format (assets/models/*.json):
//   { "positions": [x, y, z, ...],          required, metres
//     "normals":   [x, y, z, ...],          optional (computed when absent)
//     "uvs":       [u, v, ...],             optional (0, 0 when absent)
//     "indices":   [i0, i1, i2, ...],       optional: one part with these triangles
//     "parts": [ {"name": "body", "indices": [...]}, ... ]  optional: several parts
//   }
// With neither "indices" nor "parts", consecutive vertex triples are triangles.
#pragma once

#include "engine/math/math.h"
#include "engine/render/bounds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ic {

struct MeshPart {
    std::string name;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    std::vector<MeshPart> parts; // at least one after Finish()

    // Fills missing normals/uvs, adds a single part if none, checks indices.
    // Returns false with a message when the data is inconsistent.
    bool Finish(std::string& error);
    void ComputeNormals();
    Bounds ComputeBounds() const;
};

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad };

// Unit primitives, centred on the origin: box 1 m cube; sphere diameter 1;
// capsule and cylinder diameter 1, height 2 along Y; cone base diameter 1 at
// y = -0.5, tip at y = 0.5; plane 10 x 10 m in XZ facing +Y; quad 1 x 1 m in XY facing -Z.
MeshData MakePrimitive(PrimitiveType type, int segments = 24);
// "Box"/"Cube", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Quad" (case-insensitive).
bool ParsePrimitiveName(const std::string& name, PrimitiveType& out);

// Parses the JSON model format; `sourceName` is used in error messages.
bool ParseMeshJson(const std::string& text, const std::string& sourceName, MeshData& out, std::string& error);
bool LoadMeshFile(const std::string& path, MeshData& out, std::string& error);

class Mesh {
public:
    explicit Mesh(MeshData data, std::string name = {});
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const MeshData& data() const { return data_; }
    const Bounds& localBounds() const { return bounds_; }
    const std::string& name() const { return name_; }
    size_t partCount() const { return data_.parts.size(); }

    // GPU side (0 when headless). Uploaded on first use.
    bool EnsureUploaded() const;
    uint32_t Vao() const { return vao_; }

    // Shared primitive meshes, built once per process (and uploaded per context).
    static std::shared_ptr<Mesh> Primitive(PrimitiveType type);

private:
    void Release();
    MeshData data_;
    Bounds bounds_;
    std::string name_;
    mutable uint32_t vao_ = 0, vbo_ = 0, ebo_ = 0;
    mutable uint32_t generation_ = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace ic
