/*
 * Builds triangle meshes from generated shapes or JSON text, checks them, and uploads them to
 * OpenGL when first needed. Both sources fill a MeshData and pass it through Finish, which
 * supplies absent indices, normals, uvs and parts and rejects inconsistent ones. The shape
 * functions push vertices and triangles through a shared Builder, which settles the winding from
 * the vertex normals. Mesh then owns the finished data, and EnsureUploaded copies it into one
 * vertex buffer and one index buffer, repeating this whenever the context generation has changed.
 * Code that reads normals or uvs by vertex index relies on Finish having succeeded first.
 */
#include "engine/render/mesh.h"
#include "engine/core/json_text.h"

#include "engine/render/gl_util.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>

namespace ic {

// ---------------------------------------------------------------------------
// MeshData

void MeshData::ComputeNormals() {
    normals.assign(positions.size(), Vec3(0));
    // The cross product is left unnormalised, so its length is twice the triangle's area and large
    // triangles weigh more in a shared vertex's normal. Indices are used unchecked here; Finish
    // tests their range before it calls this.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) n = SafeNormalize(n);
}

Bounds MeshData::ComputeBounds() const {
    Bounds b;
    for (const auto& p : positions) b.Encapsulate(p);
    return b;
}

// The order of the checks matters: indices are generated first, then range-checked, and only then
// used to compute normals. A false return can leave the data partly filled in.
bool MeshData::Finish(std::string& error) {
    if (positions.empty()) {
        error = "mesh has no vertices";
        return false;
    }
    if (indices.empty()) {
        if (positions.size() % 3 != 0) {
            error = "vertex count " + std::to_string(positions.size()) + " is not a multiple of 3 and there are no indices";
            return false;
        }
        // Without indices each vertex is used once, in order: 6 positions give indices 0 to 5,
        // which is two triangles.
        indices.resize(positions.size());
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint32_t>(i);
    }
    if (indices.size() % 3 != 0) {
        error = "index count " + std::to_string(indices.size()) + " is not a multiple of 3";
        return false;
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= positions.size()) {
            error = "index " + std::to_string(indices[i]) + " at position " + std::to_string(i) +
                    " is out of range (" + std::to_string(positions.size()) + " vertices)";
            return false;
        }
    }
    if (!normals.empty() && normals.size() != positions.size()) {
        error = "normals count " + std::to_string(normals.size()) + " differs from vertex count " +
                std::to_string(positions.size());
        return false;
    }
    if (!uvs.empty() && uvs.size() != positions.size()) {
        error = "uvs count " + std::to_string(uvs.size()) + " differs from vertex count " +
                std::to_string(positions.size());
        return false;
    }
    if (normals.empty()) ComputeNormals();
    if (uvs.empty()) uvs.assign(positions.size(), Vec2(0));
    // The single default part has an empty name and spans the whole index list, so code that walks
    // the parts still covers every triangle.
    if (parts.empty()) parts.push_back({"", 0, static_cast<uint32_t>(indices.size())});
    for (const auto& p : parts) {
        // The sum is taken in 64 bits because a 32-bit one could wrap: 4294967295 + 3 would become
        // 2 and pass the test.
        if (static_cast<uint64_t>(p.firstIndex) + p.indexCount > indices.size()) {
            error = "part \"" + p.name + "\" reaches past the index list";
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Primitives

namespace {

// Collects geometry for one shape. Vertex grows the three arrays together, so one index addresses
// position, normal and uv alike.
struct Builder {
    MeshData m;
    uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        return static_cast<uint32_t>(m.positions.size() - 1);
    }
    // Adds the triangle, flipping it if needed so its front faces along the vertex normals.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        Vec3 g = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // A negative dot product means the triangle faces against its normals, and swapping two
        // corners reverses it. Callers can therefore pass corners in either direction, but must
        // have added the vertices with their final normals beforehand.
        if (glm::dot(g, n) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // The corners must follow the outline, since the quad is split along the a-c diagonal. Each
    // half gets its own winding test.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

struct ProfilePoint {
    float r, y;   // radius and height
    float nr, ny; // normal in the (radial, up) plane
    float v;      // texture v
};

// Revolves a profile about +Y.
void Lathe(Builder& b, const std::vector<ProfilePoint>& prof, int seg) {
    // Indices are offset by the vertices already present, so several surfaces can go into the same
    // builder.
    uint32_t base = static_cast<uint32_t>(b.m.positions.size());
    for (const auto& p : prof) {
        // The loop runs to seg inclusive, so the first and last columns share a position but have
        // u = 0 and u = 1. With a shared column the texture would run backwards across the last
        // segment.
        for (int j = 0; j <= seg; ++j) {
            float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(seg);
            float s = std::sin(a), c = std::cos(a);
            b.Vertex({p.r * s, p.y, p.r * c}, SafeNormalize({p.nr * s, p.ny, p.nr * c}),
                     {static_cast<float>(j) / static_cast<float>(seg), p.v});
        }
    }
    uint32_t row = static_cast<uint32_t>(seg + 1);
    for (uint32_t i = 0; i + 1 < prof.size(); ++i) {
        for (uint32_t j = 0; j < static_cast<uint32_t>(seg); ++j) {
            // Vertex j of ring i sits at base + i * row + j; with 24 segments a row is 25 long, so
            // c is 25 past a. The first triangle below has its edge on ring i and the second on
            // ring i + 1, so each collapses when its own ring has no radius. The threshold is
            // above zero because the cosine at a pole is not exactly 0 in floating point.
            uint32_t a = base + i * row + j, c = a + row;
            // Skip degenerate triangles at the poles.
            if (prof[i].r > 1e-6f) b.Tri(a, a + 1, c + 1);
            if (prof[i + 1].r > 1e-6f) b.Tri(a, c + 1, c);
        }
    }
}

void Disc(Builder& b, float y, float r, bool up, int seg) {
    Vec3 n = up ? Vec3(0, 1, 0) : Vec3(0, -1, 0);
    // The disc makes its own rim vertices instead of reusing those of a side wall, because they
    // need the flat normal n to keep the edge sharp.
    uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(b.m.positions.size());
    for (int j = 0; j <= seg; ++j) {
        float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(seg);
        b.Vertex({r * std::sin(a), y, r * std::cos(a)}, n, {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    for (uint32_t j = 0; j < static_cast<uint32_t>(seg); ++j) b.Tri(centre, first + j, first + j + 1);
}

MeshData MakeBox() {
    Builder b;
    const std::array<Vec3, 6> normals = {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 1, 0),
                                         Vec3(0, -1, 0), Vec3(0, 0, 1), Vec3(0, 0, -1)};
    for (Vec3 n : normals) {
        // u and v span the face. Crossing +Y with a normal along Y would give zero, so the top and
        // bottom faces take +X instead. For n = (1, 0, 0), u is (0, 0, -1) and v is (0, 1, 0),
        // which keeps the texture upright on the side faces.
        Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : glm::cross(Vec3(0, 1, 0), n);
        Vec3 v = glm::cross(n, u);
        Vec3 c = n * 0.5f;
        uint32_t i0 = b.Vertex(c - u * 0.5f - v * 0.5f, n, {0, 0});
        uint32_t i1 = b.Vertex(c + u * 0.5f - v * 0.5f, n, {1, 0});
        uint32_t i2 = b.Vertex(c + u * 0.5f + v * 0.5f, n, {1, 1});
        uint32_t i3 = b.Vertex(c - u * 0.5f + v * 0.5f, n, {0, 1});
        b.Quad(i0, i1, i2, i3);
    }
    return b.m;
}

MeshData MakeSphere(int seg) {
    Builder b;
    std::vector<ProfilePoint> prof;
    // Half as many rings as segments gives equal angular steps both ways: 24 segments make 12
    // bands of 15 degrees. The minimum of 4 keeps low segment counts round enough.
    int rings = std::max(seg / 2, 4);
    for (int i = 0; i <= rings; ++i) {
        float t = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(rings);
        float c = std::cos(t), s = std::sin(t);
        prof.push_back({0.5f * c, 0.5f * s, c, s, static_cast<float>(i) / static_cast<float>(rings)});
    }
    Lathe(b, prof, seg);
    return b.m;
}

// Builds both half-spheres as one profile. The bottom cap ends at radius 0.5, y = -0.5 and the top
// cap starts at radius 0.5, y = 0.5, so the strip Lathe puts between those two rings is the
// straight wall.
MeshData MakeCapsule(int seg) {
    Builder b;
    std::vector<ProfilePoint> prof;
    int half = std::max(seg / 4, 3);
    for (int i = 0; i <= half; ++i) { // bottom cap, centre y = -0.5
        float t = -kPi / 2 + (kPi / 2) * static_cast<float>(i) / static_cast<float>(half);
        float c = std::cos(t), s = std::sin(t);
        prof.push_back({0.5f * c, -0.5f + 0.5f * s, c, s, (0.5f + 0.5f * s) * 0.25f});
    }
    for (int i = 0; i <= half; ++i) { // top cap, centre y = +0.5
        float t = (kPi / 2) * static_cast<float>(i) / static_cast<float>(half);
        float c = std::cos(t), s = std::sin(t);
        prof.push_back({0.5f * c, 0.5f + 0.5f * s, c, s, 0.75f + 0.25f * s});
    }
    Lathe(b, prof, seg);
    return b.m;
}

MeshData MakeCylinder(int seg) {
    Builder b;
    // The wall's normals are purely radial and the caps below bring their own vertices, so
    // lighting breaks sharply at both rims.
    Lathe(b, {{0.5f, -1, 1, 0, 0}, {0.5f, 1, 1, 0, 1}}, seg);
    Disc(b, 1, 0.5f, true, seg);
    Disc(b, -1, 0.5f, false, seg);
    return b.m;
}

MeshData MakeCone(int seg) {
    Builder b;
    // Side normal of a cone with radius 0.5 and height 1: (1, 0.5) normalised.
    float nr = 1.0f / std::sqrt(1.25f), ny = 0.5f / std::sqrt(1.25f);
    // The tip is a whole ring of vertices at one point, each with the slant normal of its own
    // direction, which a single shared vertex could not hold. Lathe drops the triangles with an
    // edge on that ring, leaving one per segment.
    Lathe(b, {{0.5f, -0.5f, nr, ny, 0}, {0.0f, 0.5f, nr, ny, 1}}, seg);
    Disc(b, -0.5f, 0.5f, false, seg);
    return b.m;
}

MeshData MakePlane() {
    Builder b;
    const int n = 10;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            b.Vertex({-5.0f + static_cast<float>(x), 0, -5.0f + static_cast<float>(z)}, {0, 1, 0},
                     {static_cast<float>(x) / n, static_cast<float>(z) / n});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Rows are n + 1 = 11 vertices long. For x = 2, z = 1, a is 13 and the quad's corners
            // are 13, 14, 25 and 24.
            uint32_t a = static_cast<uint32_t>(z * (n + 1) + x);
            b.Quad(a, a + 1, a + n + 2, a + n + 1);
        }
    return b.m;
}

MeshData MakeQuad() {
    Builder b;
    Vec3 n(0, 0, -1);
    uint32_t a = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
    uint32_t c = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
    uint32_t d = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
    uint32_t e = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
    // These corners run so that their cross product points to +Z, against n, so Tri flips both
    // halves: the stored indices are 0, 2, 1 and 0, 3, 2.
    b.Quad(a, c, d, e);
    return b.m;
}

std::string Lower(std::string s) {
    // The cast to unsigned char is required because tolower is undefined for negative values other
    // than EOF, which a plain char can hold for non-ASCII bytes.
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

} // namespace

MeshData MakePrimitive(PrimitiveType type, int segments) {
    // Only the round shapes use the segment count; box, plane and quad ignore it.
    segments = std::clamp(segments, 6, 256);
    MeshData m;
    switch (type) {
    case PrimitiveType::Box: m = MakeBox(); break;
    case PrimitiveType::Sphere: m = MakeSphere(segments); break;
    case PrimitiveType::Capsule: m = MakeCapsule(segments); break;
    case PrimitiveType::Cylinder: m = MakeCylinder(segments); break;
    case PrimitiveType::Cone: m = MakeCone(segments); break;
    case PrimitiveType::Plane: m = MakePlane(); break;
    case PrimitiveType::Quad: m = MakeQuad(); break;
    }
    std::string err;
    // The builders have already filled indices, normals and uvs, so what Finish adds here is the
    // single part.
    m.Finish(err);
    return m;
}

// Table entries must be lower case, because the name is lowered before comparing. When nothing
// matches, out keeps its old value.
bool ParsePrimitiveName(const std::string& name, PrimitiveType& out) {
    static const std::pair<const char*, PrimitiveType> kNames[] = {
        {"box", PrimitiveType::Box},           {"cube", PrimitiveType::Box},   {"sphere", PrimitiveType::Sphere},
        {"capsule", PrimitiveType::Capsule},   {"cylinder", PrimitiveType::Cylinder},
        {"cone", PrimitiveType::Cone},         {"plane", PrimitiveType::Plane}, {"quad", PrimitiveType::Quad}};
    std::string l = Lower(name);
    for (const auto& [n, t] : kNames) {
        if (l == n) {
            out = t;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// JSON models

namespace {
constexpr size_t kMaxMeshVertices = 4u << 20;

// Reads a flat number array into vectors of N components. An absent key counts as success and
// leaves out untouched, which lets Finish tell that normals or uvs were not given.
template <typename V, int N>
bool ReadVectors(const nlohmann::json& j, const char* key, const std::string& src, std::vector<V>& out,
                 std::string& error) {
    if (!j.contains(key)) return true;
    const auto& a = j[key];
    if (!a.is_array() || a.size() % N != 0) {
        error = src + ": \"" + key + "\" must be an array of numbers, " + std::to_string(N) + " per vertex";
        return false;
    }
    // Checked before the resize, so an oversized array is refused before memory is reserved for
    // its vectors.
    if (a.size() / N > kMaxMeshVertices) {
        error = src + ": \"" + key + "\" has more than " + std::to_string(kMaxMeshVertices) + " entries";
        return false;
    }
    out.resize(a.size() / N);
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].is_number()) {
            error = src + ": \"" + key + "\" entry " + std::to_string(i) + " is not a number";
            return false;
        }
        float v = a[i].get<float>();
        // Tested after the conversion to float, so a number such as 1e39, which fits a double but
        // not a float, is refused too.
        if (!std::isfinite(v)) {
            error = src + ": \"" + key + "\" entry " + std::to_string(i) + " is not finite";
            return false;
        }
        // With N = 3, entry 7 goes to vector 2, component 1: the y of the third vertex.
        out[i / N][static_cast<int>(i % N)] = v;
    }
    return true;
}

// Appends to out instead of replacing it, so that the parts of a model can share one index list.
// Whether an index has a matching vertex is left to Finish.
bool ReadIndices(const nlohmann::json& a, const std::string& where, std::vector<uint32_t>& out, std::string& error) {
    if (!a.is_array()) {
        error = where + " must be an array of vertex indices";
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // The type test refuses fractions and also values written like 3.0. An unsigned value
        // above the int64_t range turns negative in the conversion and is caught by the sign test.
        if (!a[i].is_number_integer() || a[i].get<int64_t>() < 0 || a[i].get<int64_t>() > UINT32_MAX) {
            error = where + " entry " + std::to_string(i) + " is not a vertex index";
            return false;
        }
        out.push_back(a[i].get<uint32_t>());
    }
    return true;
}
} // namespace

static bool ParseMeshJsonUnchecked(const std::string& text, const std::string& src, MeshData& out, std::string& error) {
    out = MeshData{};
    nlohmann::json j;
    if (!ParseJsonText(text, src, j, error)) return false;
    if (!j.is_object()) {
        error = src + ": the model must be a JSON object";
        return false;
    }
    if (!j.contains("positions")) {
        error = src + ": missing \"positions\"";
        return false;
    }
    if (!ReadVectors<Vec3, 3>(j, "positions", src, out.positions, error) ||
        !ReadVectors<Vec3, 3>(j, "normals", src, out.normals, error) ||
        !ReadVectors<Vec2, 2>(j, "uvs", src, out.uvs, error))
        return false;
    if (j.contains("indices") && !ReadIndices(j["indices"], src + ": \"indices\"", out.indices, error)) return false;
    if (j.contains("parts")) {
        const auto& parts = j["parts"];
        if (!parts.is_array()) {
            error = src + ": \"parts\" must be an array";
            return false;
        }
        // Top-level triangles become a nameless first part, as they would otherwise belong to no
        // part. With 36 of them and one listed part of 6, the ranges are 0 to 35 and 36 to 41.
        if (!out.indices.empty()) out.parts.push_back({"", 0, static_cast<uint32_t>(out.indices.size())});
        for (size_t p = 0; p < parts.size(); ++p) {
            const auto& part = parts[p];
            std::string where = src + ": parts[" + std::to_string(p) + "]";
            if (!part.is_object() || !part.contains("indices")) {
                error = where + " needs \"indices\"";
                return false;
            }
            MeshPart mp;
            if (part.contains("name") && part["name"].is_string()) mp.name = part["name"].get<std::string>();
            // The start is noted before ReadIndices appends and the count taken afterwards, so the
            // part covers exactly what was added.
            mp.firstIndex = static_cast<uint32_t>(out.indices.size());
            if (!ReadIndices(part["indices"], where + ".indices", out.indices, error)) return false;
            mp.indexCount = static_cast<uint32_t>(out.indices.size()) - mp.firstIndex;
            // Each part needs its own test: parts of 4 and 5 indices total 9, which Finish would
            // accept although a triangle would straddle the two.
            if (mp.indexCount % 3 != 0) {
                error = where + ": index count is not a multiple of 3";
                return false;
            }
            out.parts.push_back(mp);
        }
    }
    std::string why;
    if (!out.Finish(why)) {
        error = src + ": " + why;
        return false;
    }
    return true;
}

// When this returns false, out may hold a partly read model and must not be used.
bool ParseMeshJson(const std::string& text, const std::string& src, MeshData& out, std::string& error) {
    // The JSON layer throws on a value of the wrong kind: every such case is an error of the file.
    try {
        return ParseMeshJsonUnchecked(text, src, out, error);
    } catch (const std::exception& e) {
        error = src + ": " + JsonErrorText(e);
        return false;
    }
}

bool LoadMeshFile(const std::string& path, MeshData& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot open file";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return ParseMeshJson(ss.str(), path, out, error);
}

// ---------------------------------------------------------------------------
// Mesh (GPU)

Mesh::Mesh(MeshData data, std::string name) : data_(std::move(data)), name_(std::move(name)) {
    // An empty part list is taken as the sign that Finish has not run. Data that arrives with
    // parts must already be finished, because EnsureUploaded reads a normal and a uv for every
    // position.
    if (data_.parts.empty()) {
        std::string err;
        data_.Finish(err);
    }
    bounds_ = data_.ComputeBounds();
}

Mesh::~Mesh() { Release(); }

void Mesh::Release() {
    // Object names mean something only in the context that created them. After a context change
    // the same numbers may belong to other objects, so they are forgotten, not deleted.
    if (vao_ && gl::HasContext() && gl::Generation() == generation_) {
        GLuint b[2] = {vbo_, ebo_};
        glDeleteBuffers(2, b);
        GLuint v = vao_;
        glDeleteVertexArrays(1, &v);
    }
    vao_ = vbo_ = ebo_ = 0;
}

// Returns true once buffers exist for the current context, and false without a context or without
// vertices. It is const because the handles are a mutable cache and the geometry itself does not
// change.
bool Mesh::EnsureUploaded() const {
    if (!gl::HasContext()) return false;
    if (vao_ && generation_ == gl::Generation()) return true;
    vao_ = vbo_ = ebo_ = 0; // objects of an older context are gone with it
    const size_t n = data_.positions.size();
    if (n == 0) return false;
    std::vector<float> interleaved;
    // Each vertex takes 8 floats, or 32 bytes, with the normal at byte 12 and the uv at byte 24.
    // The attribute pointers below must match this order.
    interleaved.reserve(n * 8);
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = data_.positions[i];
        const Vec3& nn = data_.normals[i];
        const Vec2& uv = data_.uvs[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y});
    }
    GLuint vao = 0, bufs[2] = {0, 0};
    glGenVertexArrays(1, &vao);
    glGenBuffers(2, bufs);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, bufs[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array object, so it has to be made while
    // vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bufs[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data_.indices.size() * sizeof(uint32_t)),
                 data_.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // Unbinding keeps later buffer and attribute calls from altering this mesh's vertex array.
    glBindVertexArray(0);
    vao_ = vao;
    vbo_ = bufs[0];
    ebo_ = bufs[1];
    generation_ = gl::Generation();
    return true;
}

// The enum value indexes both arrays, so a new PrimitiveType needs a larger cache and a name in
// the same position. The lock covers the lookup and creation, not later uploads, and the cache
// keeps each mesh alive until the process ends.
std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
    static std::mutex mu;
    static std::shared_ptr<Mesh> cache[7];
    static const char* kNames[7] = {"Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Quad"};
    std::lock_guard<std::mutex> lock(mu);
    auto& slot = cache[static_cast<int>(type)];
    if (!slot) slot = std::make_shared<Mesh>(MakePrimitive(type), kNames[static_cast<int>(type)]);
    return slot;
}

} // namespace ic
