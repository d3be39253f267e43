/*
 * Fills materials from JSON and registers the functions that turn an asset path into a texture,
 * image, mesh or material. A material file passes from its loader through ParseMaterialText to
 * ParseMaterialJson, which may in turn load a texture through Assets, so the texture loader has to
 * be registered by then. Failures come back as false or null with the reason in `error`.
 */
#include "engine/render/render_assets.h"
#include "engine/core/json_text.h"

#include <fstream>

namespace ic {

namespace {
// Three numbers get alpha 1, so [1, 0.5, 0] becomes (1, 0.5, 0, 1). The size check also keeps the
// loop inside v, and `out` is written only once all entries have passed.
bool ReadColorArray(const Json& j, Color& out) {
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
    float v[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!IsFloatNumber(j[i])) return false;
        v[i] = j[i].get<float>();
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}
// n must be at most 4, the size of Vec4. Components from n on keep their old values, and a failure
// midway leaves the earlier ones written.
bool ReadVec(const Json& j, size_t n, Vec4& out) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!IsFloatNumber(j[i])) return false;
        out[static_cast<int>(i)] = j[i].get<float>();
    }
    return true;
}
} // namespace

bool ParseMaterialText(const std::string& text, const std::string& src, Material& m, std::string& error) {
    Json j;
    if (!ParseJsonText(text, src, j, error)) return false;
    try {
        // The try block also covers any texture load that the material starts.
        return ParseMaterialJson(j, src, m, error);
    } catch (const std::exception& e) {
        // A value of the wrong kind that the JSON layer refused.
        error = src + ": " + JsonErrorText(e);
        return false;
    }
}

// Values are applied as they are read, so after a failure m keeps the earlier ones and should be
// dropped. Absent keys leave m as it was, and unknown top-level keys are ignored.
bool ParseMaterialJson(const Json& j, const std::string& src, Material& m, std::string& error) {
    if (!j.is_object()) {
        error = src + ": a material must be a JSON object";
        return false;
    }
    // Returns false so that a check can set the message and leave in one statement, as in:
    // materials/x.json: "offset" must be [x, y].
    auto fail = [&](const std::string& key, const std::string& what) {
        error = src + ": \"" + key + "\" " + what;
        return false;
    };
    if (j.contains("shader")) {
        ShaderKind k;
        // The kind is tested first because get would throw on a value that is not a string.
        if (!j["shader"].is_string() || !ParseShaderKind(j["shader"].get<std::string>(), k))
            return fail("shader", "must be Standard, Unlit, Terrain or Particle");
        m.SetShader(k);
    }
    Color c;
    if (j.contains("color")) {
        if (!ReadColorArray(j["color"], c)) return fail("color", "must be [r, g, b] or [r, g, b, a]");
        m.SetColor("_Color", c);
    }
    if (j.contains("emission")) {
        if (!ReadColorArray(j["emission"], c)) return fail("emission", "must be [r, g, b]");
        m.SetColor("_EmissionColor", c);
    }
    if (j.contains("dyeColor")) {
        if (!ReadColorArray(j["dyeColor"], c)) return fail("dyeColor", "must be [r, g, b]");
        m.SetColor("_DyeColor", c);
    }
    if (j.contains("glossiness")) {
        if (!IsFloatNumber(j["glossiness"])) return fail("glossiness", "must be a number within float range");
        m.SetFloat("_Glossiness", j["glossiness"].get<float>());
    }
    if (j.contains("texture")) {
        if (!j["texture"].is_string()) return fail("texture", "must be an asset path");
        // The cast from void is unchecked: it holds because the loader registered for
        // typeid(Texture) yields a Texture.
        auto tex = std::static_pointer_cast<Texture>(Assets::Load(typeid(Texture), j["texture"].get<std::string>()));
        if (!tex) return fail("texture", "could not be loaded: " + j["texture"].get<std::string>());
        m.SetTexture("_MainTex", tex);
    }
    Vec4 v(0);
    if (j.contains("tiling")) {
        if (!ReadVec(j["tiling"], 2, v)) return fail("tiling", "must be [x, y]");
        m.SetTextureScale("_MainTex", {v.x, v.y});
    }
    if (j.contains("offset")) {
        if (!ReadVec(j["offset"], 2, v)) return fail("offset", "must be [x, y]");
        m.SetTextureOffset("_MainTex", {v.x, v.y});
    }
    if (j.contains("keywords")) {
        if (!j["keywords"].is_array()) return fail("keywords", "must be a list of names");
        // Names are only switched on; a keyword that m already has stays enabled.
        for (const auto& k : j["keywords"]) {
            if (!k.is_string()) return fail("keywords", "must be a list of names");
            m.EnableKeyword(k.get<std::string>());
        }
    }
    if (j.contains("blend")) {
        std::string b = j["blend"].is_string() ? j["blend"].get<std::string>() : "";
        if (b == "Opaque") m.SetBlendMode(BlendMode::Opaque);
        else if (b == "AlphaBlend" || b == "Fade" || b == "Transparent") m.SetBlendMode(BlendMode::AlphaBlend);
        else if (b == "Additive") m.SetBlendMode(BlendMode::Additive);
        else return fail("blend", "must be Opaque, AlphaBlend or Additive");
    }
    if (j.contains("doubleSided")) {
        if (!j["doubleSided"].is_boolean()) return fail("doubleSided", "must be true or false");
        m.SetDoubleSided(j["doubleSided"].get<bool>());
    }
    if (j.contains("castShadows")) {
        if (!j["castShadows"].is_boolean()) return fail("castShadows", "must be true or false");
        m.SetCastShadows(j["castShadows"].get<bool>());
    }
    // Comes last, so a "_Glossiness" given here replaces the value from "glossiness" above.
    if (j.contains("properties")) {
        const auto& p = j["properties"];
        if (!p.is_object()) return fail("properties", "must be an object of named values");
        for (auto it = p.begin(); it != p.end(); ++it) {
            const Json& val = it.value();
            // The order decides the type: four numbers always become a vector, so only a list of
            // three reaches SetColor, where [1, 0, 0] gets alpha 1.
            if (IsFloatNumber(val)) m.SetFloat(it.key(), val.get<float>());
            else if (ReadVec(val, 4, v)) m.SetVector(it.key(), v);
            else if (ReadColorArray(val, c)) m.SetColor(it.key(), c);
            else return fail("properties." + it.key(), "must be a number or 3 or 4 numbers");
        }
    }
    return true;
}

// Each loader must return an object of exactly the type it is registered under, since the pointer
// travels as shared_ptr<void> and is cast back without a check.
void RegisterRenderAssetLoaders() {
    Assets::RegisterLoader(typeid(Texture), [](const std::string& rel, std::string& error) -> std::shared_ptr<void> {
        std::string full = Assets::Resolve(rel);
        if (full.empty()) {
            error = "invalid texture path '" + rel + "'";
            return nullptr;
        }
        return Texture::Load(full, error);
    });
    Assets::RegisterLoader(typeid(Image), [](const std::string& rel, std::string& error) -> std::shared_ptr<void> {
        std::string full = Assets::Resolve(rel);
        auto img = std::make_shared<Image>();
        if (full.empty()) {
            error = "invalid image path '" + rel + "'";
            return nullptr;
        }
        // A failed decode drops the image, so a partly filled one never gets out.
        if (!LoadImageFile(full, *img, error)) return nullptr;
        return img;
    });
    Assets::RegisterLoader(typeid(Mesh), [](const std::string& rel, std::string& error) -> std::shared_ptr<void> {
        std::string full = Assets::Resolve(rel);
        if (full.empty()) {
            error = "invalid model path '" + rel + "'";
            return nullptr;
        }
        MeshData data;
        if (!LoadMeshFile(full, data, error)) return nullptr;
        // The mesh takes over the loaded data by move and is given the relative path, not the
        // resolved one.
        return std::make_shared<Mesh>(std::move(data), rel);
    });
    Assets::RegisterLoader(typeid(Material), [](const std::string& rel, std::string& error) -> std::shared_ptr<void> {
        std::string text;
        // ReadText takes the relative path itself, so there is no Resolve step here; the same path
        // names the file in parse errors.
        if (!Assets::ReadText(rel, text, error)) return nullptr;
        auto m = std::make_shared<Material>();
        if (!ParseMaterialText(text, rel, *m, error)) return nullptr;
        return m;
    });
}

} // namespace ic
