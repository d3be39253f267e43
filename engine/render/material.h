// Materials: a shader kind plus named properties set at run time.
//
// Property names follow the content conventions:
//   "_Color"         colour; its alpha below 1 draws the object alpha-blended (fades)
//   "_MainTex"       texture, with tiling/offset (SetTextureScale / SetTextureOffset)
//   "_EmissionColor" colour added unlit, only while the keyword "_EMISSION" is enabled
//   "_DyeColor"      colour multiplied into the albedo (team/dye tint), default white
//   "_CentrePoint"   vec4; the terrain shader blends its near/far detail around it
//   "_FarTex"        terrain: the far texture (with its own tiling); without one the
//                    far ground is "_MainTex" at a quarter of its tiling
//   "_BlendDistance" terrain: metres from "_CentrePoint" where the far texture has
//                    taken over (the blend starts at half of it), default 60
//   "_Glossiness"    float 0..1, specular strength
// Box mapping (keyword "_BOXMAP", a textured Standard or Unlit material): the
// vertex shader makes the uvs from the object-space position times the
// object's scale, in metres, so boxes of any size show the texture at one
// density and share one material (and one instanced draw). The main texture
// is an atlas; each face takes a cell of it by its dominant axis:
//   "_BoxSideRect"   vec4 x, y, w, h (uv) of the first cell for the side faces
//   "_BoxTopRect"    vec4 the same for the top and bottom faces
//   "_BoxTiling"     vec4 cells per metre: side across, side up, top along x, top along z;
//                    a side face holds a whole number of cells across and of
//                    1/rows of a cell up (the face's size rounded), so a window
//                    grid ends at the corners and below the roof
//   "_BoxLayout"     vec4 x side styles, y top styles (cells side by side to the
//                    right of the first, w apart in uv, each object taking one
//                    by its position), z rows per side cell (storeys); 0 counts as 1
// The atlas's alpha is then an emission mask (lit windows): "_EmissionColor"
// is added where it is 1, and the alpha of the surface is "_Color"'s alone.
// "_MainTex" tiling and offset do not apply to box-mapped faces.
// Any other name can be stored and read back; the built-in shaders ignore it.
// HasProperty is true for the properties the shader declares and for any set value.
#pragma once

#include "engine/math/math.h"
#include "engine/render/texture.h"

#include <memory>
#include <string>
#include <vector>

namespace ic {

enum class ShaderKind { Standard, Unlit, Terrain, Particle };
enum class BlendMode { Opaque, AlphaBlend, Additive };

// "Standard", "Unlit", "Terrain", "Particle" (case-insensitive). Returns false if unknown.
bool ParseShaderKind(const std::string& name, ShaderKind& out);

class Material {
public:
    explicit Material(ShaderKind shader = ShaderKind::Standard);

    ShaderKind shader() const { return shader_; }
    void SetShader(ShaderKind s) { shader_ = s; }

    bool HasProperty(const std::string& name) const;

    void SetColor(const std::string& name, Color c);
    Color GetColor(const std::string& name) const; // black if absent
    void SetVector(const std::string& name, Vec4 v);
    Vec4 GetVector(const std::string& name) const;
    void SetFloat(const std::string& name, float v);
    float GetFloat(const std::string& name) const;
    void SetTexture(const std::string& name, TexturePtr t);
    TexturePtr GetTexture(const std::string& name) const;
    void SetTextureScale(const std::string& name, Vec2 s);
    void SetTextureOffset(const std::string& name, Vec2 o);
    Vec2 GetTextureScale(const std::string& name) const;
    Vec2 GetTextureOffset(const std::string& name) const;

    void EnableKeyword(const std::string& kw);
    void DisableKeyword(const std::string& kw);
    bool IsKeywordEnabled(const std::string& kw) const;

    // Opaque materials switch to alpha blending while "_Color" alpha < 1.
    void SetBlendMode(BlendMode m) { blend_ = m; }
    BlendMode blendMode() const { return blend_; } // as set, before the "_Color" alpha
    BlendMode effectiveBlend() const;
    bool doubleSided() const { return doubleSided_; }
    void SetDoubleSided(bool on) { doubleSided_ = on; }
    bool castShadows() const { return castShadows_; }
    void SetCastShadows(bool on) { castShadows_ = on; }

    // Fast access for the renderer.
    Color mainColor() const { return color_; }
    Color emission() const; // black unless "_EMISSION" is enabled
    Color dye() const { return dye_; }
    Vec4 CentrePoint() const { return centre_; }
    const TexturePtr& mainTexture() const { return mainTex_; }
    Vec4 MainTextureST() const { return mainST_; } // xy scale, zw offset
    const TexturePtr& farTexture() const { return farTex_; }
    Vec4 farTextureST() const { return farST_; }
    float blendDistance() const { return blendDistance_; }
    float glossiness() const { return gloss_; }
    bool boxMapped() const { return boxMap_; }
    // "_BoxSideRect", "_BoxTopRect", "_BoxTiling", "_BoxLayout" in that order.
    const Vec4* boxMapping() const { return box_; }

private:
    struct Prop {
        std::string name;
        Vec4 value{0};
        TexturePtr texture;
        Vec4 st{1, 1, 0, 0};
        bool isTexture = false;
    };
    Prop* Find(const std::string& name);
    const Prop* Find(const std::string& name) const;
    Prop& Slot(const std::string& name);
    void SyncCached(const Prop& p);

    ShaderKind shader_;
    BlendMode blend_ = BlendMode::Opaque;
    bool doubleSided_ = false;
    bool castShadows_ = true;
    std::vector<Prop> props_;
    std::vector<std::string> keywords_;
    Color color_{1, 1, 1, 1};
    Color emission_{0, 0, 0, 1};
    Color dye_{1, 1, 1, 1};
    Vec4 centre_{0};
    TexturePtr mainTex_;
    Vec4 mainST_{1, 1, 0, 0};
    TexturePtr farTex_;
    Vec4 farST_{1, 1, 0, 0};
    float blendDistance_ = 60;
    float gloss_ = 0.2f;
    bool emissionOn_ = false;
    bool boxMap_ = false;
    Vec4 box_[4] = {Vec4(0, 0, 1, 1), Vec4(0, 0, 1, 1), Vec4(1), Vec4(1, 1, 1, 0)};
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace ic
