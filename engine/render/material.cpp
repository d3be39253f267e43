/*
 * Stores a material's named properties in a small list searched by name, and mirrors the ones the
 * renderer reads into plain members. Each property setter finds or creates its entry, writes it,
 * then passes it to SyncCached, which copies it to the matching member. Vector and float getters
 * prefer the stored entry and fall back to the mirrored defaults for known names. Keywords work
 * alike: a list of strings plus two flags kept in step with it.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <cctype>

namespace ic {

namespace {
constexpr const char* kDeclared[] = {"_Color", "_MainTex", "_EmissionColor", "_DyeColor", "_Glossiness"};
constexpr const char* kTerrainDeclared[] = {"_CentrePoint", "_FarTex", "_BlendDistance"};
// The order is the index into box_ and the order boxMapping() exposes, so entries can't be
// rearranged here alone.
constexpr const char* kBoxProperties[] = {"_BoxSideRect", "_BoxTopRect", "_BoxTiling", "_BoxLayout"};
} // namespace

bool ParseShaderKind(const std::string& name, ShaderKind& out) {
    std::string l = name;
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (auto& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (l == "standard") out = ShaderKind::Standard;
    else if (l == "unlit") out = ShaderKind::Unlit;
    else if (l == "terrain") out = ShaderKind::Terrain;
    else if (l == "particle" || l == "particles") out = ShaderKind::Particle;
    else return false;
    return true;
}

Material::Material(ShaderKind shader) : shader_(shader) {}

// A stored entry counts whatever its value, even a null texture. Box properties aren't in the
// declared lists, so they are reported only once set.
bool Material::HasProperty(const std::string& name) const {
    if (Find(name)) return true;
    for (const char* d : kDeclared)
        if (name == d) return true;
    if (shader_ == ShaderKind::Terrain)
        for (const char* d : kTerrainDeclared)
            if (name == d) return true;
    return false;
}

Material::Prop* Material::Find(const std::string& name) {
    for (auto& p : props_)
        if (p.name == name) return &p;
    return nullptr;
}
const Material::Prop* Material::Find(const std::string& name) const {
    for (const auto& p : props_)
        if (p.name == name) return &p;
    return nullptr;
}
// The reference points into props_, so adding another property may invalidate it; callers use it
// at once and don't keep it.
Material::Prop& Material::Slot(const std::string& name) {
    if (Prop* p = Find(name)) return *p;
    Prop p;
    p.name = name;
    props_.push_back(std::move(p));
    return props_.back();
}

// Must run after every change to an entry, or the renderer's accessors keep returning the old
// value. Names without a mirror fall through and stay only in the list.
void Material::SyncCached(const Prop& p) {
    const Vec4& v = p.value;
    if (p.name == "_Color") color_ = {v.x, v.y, v.z, v.w};
    else if (p.name == "_EmissionColor") emission_ = {v.x, v.y, v.z, v.w};
    else if (p.name == "_DyeColor") dye_ = {v.x, v.y, v.z, v.w};
    else if (p.name == "_CentrePoint") centre_ = v;
    else if (p.name == "_Glossiness") gloss_ = v.x;
    else if (p.name == "_BlendDistance") blendDistance_ = v.x;
    else if (p.name.rfind("_Box", 0) == 0) {
        for (int i = 0; i < 4; ++i)
            if (p.name == kBoxProperties[i]) box_[i] = v;
    }
    else if (p.name == "_MainTex") {
        mainTex_ = p.texture;
        mainST_ = p.st;
    } else if (p.name == "_FarTex") {
        farTex_ = p.texture;
        farST_ = p.st;
    }
}

void Material::SetColor(const std::string& name, Color c) { SetVector(name, c.vec()); }

Color Material::GetColor(const std::string& name) const {
    Vec4 v = GetVector(name);
    return {v.x, v.y, v.z, v.w};
}

void Material::SetVector(const std::string& name, Vec4 v) {
    Prop& p = Slot(name);
    p.value = v;
    SyncCached(p);
}

Vec4 Material::GetVector(const std::string& name) const {
    if (const Prop* p = Find(name)) return p->value;
    if (name == "_Color") return color_.vec();
    if (name == "_EmissionColor") return emission_.vec();
    if (name == "_DyeColor") return dye_.vec();
    if (name == "_CentrePoint") return centre_;
    for (int i = 0; i < 4; ++i)
        if (name == kBoxProperties[i]) return box_[i];
    return Vec4(0);
}

// Floats share the vector storage, in x: setting "_Glossiness" to 0.5 stores (0.5, 0, 0, 0), and
// SyncCached copies x to gloss_.
void Material::SetFloat(const std::string& name, float v) { SetVector(name, Vec4(v, 0, 0, 0)); }

float Material::GetFloat(const std::string& name) const {
    if (const Prop* p = Find(name)) return p->value.x;
    if (name == "_Glossiness") return gloss_;
    if (name == "_BlendDistance") return blendDistance_;
    return 0;
}

void Material::SetTexture(const std::string& name, TexturePtr t) {
    Prop& p = Slot(name);
    p.isTexture = true;
    p.texture = std::move(t);
    SyncCached(p);
}

TexturePtr Material::GetTexture(const std::string& name) const {
    const Prop* p = Find(name);
    return p ? p->texture : nullptr;
}

// Works before a texture is assigned: the entry is created with a null texture, and a later
// SetTexture leaves the scale as it is. The offset in zw is untouched.
void Material::SetTextureScale(const std::string& name, Vec2 s) {
    Prop& p = Slot(name);
    p.isTexture = true;
    p.st.x = s.x;
    p.st.y = s.y;
    SyncCached(p);
}

void Material::SetTextureOffset(const std::string& name, Vec2 o) {
    Prop& p = Slot(name);
    p.isTexture = true;
    p.st.z = o.x;
    p.st.w = o.y;
    SyncCached(p);
}

Vec2 Material::GetTextureScale(const std::string& name) const {
    const Prop* p = Find(name);
    return p ? Vec2(p->st.x, p->st.y) : Vec2(1, 1);
}

Vec2 Material::GetTextureOffset(const std::string& name) const {
    const Prop* p = Find(name);
    return p ? Vec2(p->st.z, p->st.w) : Vec2(0, 0);
}

void Material::EnableKeyword(const std::string& kw) {
    if (!IsKeywordEnabled(kw)) keywords_.push_back(kw);
    if (kw == "_EMISSION") emissionOn_ = true;
    if (kw == "_BOXMAP") boxMap_ = true;
}

void Material::DisableKeyword(const std::string& kw) {
    // EnableKeyword adds no duplicates, and disabling a keyword that isn't present changes
    // nothing.
    keywords_.erase(std::remove(keywords_.begin(), keywords_.end(), kw), keywords_.end());
    if (kw == "_EMISSION") emissionOn_ = false;
    if (kw == "_BOXMAP") boxMap_ = false;
}

bool Material::IsKeywordEnabled(const std::string& kw) const {
    return std::find(keywords_.begin(), keywords_.end(), kw) != keywords_.end();
}

BlendMode Material::effectiveBlend() const {
    // An Opaque material with alpha 0.5 becomes AlphaBlend, while 0.9995 stays Opaque, so rounding
    // just below 1 doesn't switch it. Additive is returned whatever the alpha.
    if (blend_ == BlendMode::Opaque && color_.a < 0.999f) return BlendMode::AlphaBlend;
    return blend_;
}

// The stored colour survives while the keyword is off, so enabling it again brings the same
// emission back.
Color Material::emission() const { return emissionOn_ ? emission_ : Color{0, 0, 0, 1}; }

} // namespace ic
