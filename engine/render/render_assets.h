// Render asset types for scene fields (AssetRef<T>) and their loaders.
//
//   AssetRef<Texture>   "textures/wall.png"  PNG/JPG (size-limited)
//   AssetRef<Mesh>      "models/ramp.json"   the JSON model format of mesh.h
//   AssetRef<Material>  "materials/x.json"   a material file (below)
//   AssetRef<Image>     "terrain/height.png" decoded pixels kept on the CPU (heightmaps)
//
// Material file:
//   { "shader": "Standard" | "Unlit" | "Terrain" | "Particle",
//     "color": [r,g,b,a], "texture": "textures/x.png", "tiling": [x,y], "offset": [x,y],
//     "emission": [r,g,b], "keywords": ["_EMISSION"], "dyeColor": [r,g,b],
//     "glossiness": 0.2, "blend": "Opaque" | "AlphaBlend" | "Additive",
//     "doubleSided": false, "castShadows": true,
//     "properties": { "_CentrePoint": [x,y,z,w], "_Any": 1.0 } }
#pragma once

#include "engine/core/registry.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace ic {

template <> struct AssetTraits<Texture> {
    static constexpr const char* kind = "texture";
};
template <> struct AssetTraits<Mesh> {
    static constexpr const char* kind = "model";
};
template <> struct AssetTraits<Material> {
    static constexpr const char* kind = "material";
};
template <> struct AssetTraits<Image> {
    static constexpr const char* kind = "image";
};

// Parses a material file's JSON; `source` names it in messages.
bool ParseMaterialJson(const Json& j, const std::string& source, Material& out, std::string& error);
// The material file's text: strict JSON, then ParseMaterialJson.
bool ParseMaterialText(const std::string& text, const std::string& source, Material& out, std::string& error);
// Registers the loaders above with Assets.
void RegisterRenderAssetLoaders();

} // namespace ic
