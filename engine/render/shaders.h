// GLSL sources of the built-in shaders (bodies without #version; see gl_util.h).
#pragma once

namespace ic::shaders {

// A close polynomial fit of the sRGB decoding curve (three multiply-adds), put
// before the fragment shaders that decode textures (surface, particle, sprite).
inline constexpr const char* kSrgbToLinear = R"GLSL(
vec3 SrgbToLinear(vec3 c) { return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878); }
)GLSL";

// Lit/unlit/terrain surface shader, instanced: locations 3-6 model matrix columns, 7 colour.
// The fragment shader is compiled in variants, each for what one run of draws
// needs (a software rasteriser pays for every branch it could take, taken or
// not), chosen by defines put before it (see SurfaceVariantDefines):
//   IC_MODE 0 lit, 1 unlit, 2 terrain;  IC_TEXTURED 0 when the main texture is
//   plain white;  IC_SHADOWS 0 when nothing drawn can lie in the sun's shadow
//   map, 1 hard edges, 2 soft edges;  IC_POINT_LIGHTS 0..8 point lights reaching the draws (u_PointPos/
//   u_PointColor in the order given);  IC_FOG 0 off, 1 linear, 2 exp, 3 exp2;
//   IC_BOXMAP 1 for box-mapped atlas materials (see material.h: the vertex
//   shader, which gets the same defines, makes the uvs in metres and picks
//   the atlas cell; the fragment shader wraps within it).
// Each variant computes exactly what the general shader computed for such draws.
// Light is summed linear: colours come decoded (see linear_colour.h), textures
// are decoded here, and the output is linear light for the scene target
// (post_process.h tone-maps it).
inline constexpr const char* kSurfaceVertex = R"GLSL(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_M0;
layout(location = 4) in vec4 a_M1;
layout(location = 5) in vec4 a_M2;
layout(location = 6) in vec4 a_M3;
layout(location = 7) in vec4 a_Color;
uniform mat4 u_ViewProj;
uniform mat4 u_ShadowMatrix;
uniform vec4 u_MainST;
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec2 v_UV0;
out vec4 v_Color;
out vec4 v_ShadowPos;
#if IC_BOXMAP
uniform vec4 u_BoxSide;   // atlas cell of the side faces (x, y, w, h)
uniform vec4 u_BoxTop;    // of the top and bottom faces
uniform vec4 u_BoxTiling; // cells per metre: side across, side up, top x, top z
uniform vec4 u_BoxLayout; // side styles, top styles, rows per side cell, uv step between styles
flat out vec4 v_BoxRect;
// Uvs in cells from the object-space position scaled to metres (the unit
// box's low corner at 0), by the face's dominant axis; the object's position
// picks its style (a cell to the right of the first).
void BoxMap(vec3 size, mat4 model) {
    vec3 p = (a_Position + 0.5) * size;
    vec3 an = abs(a_Normal);
    float pick = fract(sin(dot(floor(model[3].xz + 0.5), vec2(12.9898, 78.233))) * 43758.5453);
    if (an.y > max(an.x, an.z)) {
        v_UV = p.xz * u_BoxTiling.zw;
        v_BoxRect = u_BoxTop;
        v_BoxRect.x += floor(pick * max(u_BoxLayout.y, 1.0)) * u_BoxLayout.w;
    } else {
        bool alongZ = an.x > an.z;
        float width = alongZ ? size.z : size.x;
        float across = max(1.0, floor(width * u_BoxTiling.x + 0.5));
        float rows = max(u_BoxLayout.z, 1.0);
        float up = max(1.0, floor(size.y * u_BoxTiling.y * rows + 0.5)) / rows;
        v_UV = vec2((alongZ ? p.z : p.x) / max(width, 1e-4) * across, p.y / max(size.y, 1e-4) * up);
        v_BoxRect = u_BoxSide;
        v_BoxRect.x += floor(pick * max(u_BoxLayout.x, 1.0)) * u_BoxLayout.w;
        v_UV.x += floor(pick * 61.0); // whole cells: the same texels, other lit storeys
    }
}
#endif
void main() {
    mat4 model = mat4(a_M0, a_M1, a_M2, a_M3);
    vec4 wp = model * vec4(a_Position, 1.0);
    // Inverse transpose of a rotation-and-scale matrix without inverse():
    // M (n / |column|^2) per axis.
    mat3 m3 = mat3(model);
    vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
    v_Normal = m3 * (a_Normal / max(s2, vec3(1e-12)));
#if IC_BOXMAP
    BoxMap(sqrt(s2), model);
#else
    v_UV = a_UV * u_MainST.xy + u_MainST.zw;
#endif
    v_UV0 = a_UV;
    v_Color = a_Color;
    v_WorldPos = wp.xyz;
    v_ShadowPos = u_ShadowMatrix * wp;
    gl_Position = u_ViewProj * wp;
}
)GLSL";

inline constexpr const char* kSurfaceFragment = R"GLSL(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec2 v_UV0;
in vec4 v_Color;
in vec4 v_ShadowPos;
#if IC_BOXMAP
flat in vec4 v_BoxRect;
uniform vec4 u_BoxLayout;
#endif
uniform sampler2D u_MainTex;
uniform sampler2D u_FarTex;    // terrain: the far ground
uniform sampler2DShadow u_ShadowMap;
uniform vec3 u_LightDir;       // towards the light
uniform vec3 u_LightColor;     // colour * intensity; zero without a light
uniform float u_ShadowStrength;
uniform float u_ShadowBias;
uniform vec2 u_ShadowTexel;
uniform vec4 u_PointPos[8];    // xyz position, w range
uniform vec3 u_PointColor[8];
uniform vec3 u_AmbientSky;
uniform vec3 u_AmbientGround;
uniform vec3 u_CameraPos;
uniform vec4 u_Fog;            // x mode (0 off, 1 linear, 2 exp, 3 exp2), y density, z start, w end
uniform vec3 u_FogColor;
uniform vec3 u_Emission;
uniform vec3 u_Dye;
uniform float u_Gloss;
uniform vec4 u_Centre;         // terrain: detail centre
uniform vec4 u_FarST;          // terrain: tiling and offset of u_FarTex over the terrain's uvs
uniform vec2 u_TerrainParams;  // x 1 when u_FarTex is a colour map under detail, y blend distance (m)
layout(location = 0) out vec4 o_Color;

float ShadowFactor(vec3 n) {
    vec3 p = v_ShadowPos.xyz / v_ShadowPos.w;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float slope = 1.0 - clamp(dot(n, u_LightDir), 0.0, 1.0);
#if IC_SHADOWS == 2
    // Soft edges: six filtered taps on a disc of 2.5 texels, the disc turned
    // per pixel (interleaved gradient noise, turned without trigonometry) so
    // that the filter's steps become a fine grain.
    p.z -= u_ShadowBias * (1.0 + 3.0 * slope);
    float g = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    vec2 cs = normalize(vec2(g - 0.5, fract(g * 7.137) - 0.5) + vec2(1e-4, 0.0)) * (u_ShadowTexel * 2.5);
    mat2 r = mat2(cs.x, cs.y, -cs.y, cs.x);
    const vec2 kDisc[6] = vec2[6](vec2(0.0, 0.95), vec2(0.82, -0.48), vec2(-0.82, -0.48), vec2(0.0, -0.42),
                                  vec2(0.36, 0.21), vec2(-0.36, 0.21));
    float s = 0.0;
    for (int i = 0; i < 6; ++i) s += texture(u_ShadowMap, vec3(p.xy + r * kDisc[i], p.z));
    return s * (1.0 / 6.0);
#else
    p.z -= u_ShadowBias * (1.0 + 3.0 * slope);
    float s = texture(u_ShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * u_ShadowTexel, p.z));
    s += texture(u_ShadowMap, vec3(p.xy + vec2(0.5, -0.5) * u_ShadowTexel, p.z));
    s += texture(u_ShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * u_ShadowTexel, p.z));
    s += texture(u_ShadowMap, vec3(p.xy + vec2(0.5, 0.5) * u_ShadowTexel, p.z));
    return s * 0.25;
#endif
}

void main() {
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
#if IC_BOXMAP
    // Wrapped within the atlas cell; the mip level follows the unwrapped uvs
    // (no seam at the cell's edges), its footprint kept within the cells'
    // 16-texel gutters.
    vec2 gutter = 16.0 / vec2(textureSize(u_MainTex, 0));
    vec2 gx = dFdx(v_UV) * v_BoxRect.zw, gy = dFdy(v_UV) * v_BoxRect.zw;
    gx *= min(1.0, gutter.x / max(length(gx), 1e-8));
    gy *= min(1.0, gutter.y / max(length(gy), 1e-8));
    vec4 tex = textureGrad(u_MainTex, v_BoxRect.xy + fract(v_UV) * v_BoxRect.zw, gx, gy);
#elif IC_TEXTURED || IC_MODE == 2
    vec4 tex = texture(u_MainTex, v_UV);
#else
    vec4 tex = vec4(1.0); // what the plain white texture gives
#endif
#if IC_MODE == 2
    {
        // Near the centre point the detail texture, far from it the far ground.
        vec4 far = texture(u_FarTex, v_UV0 * u_FarST.xy + u_FarST.zw);
        vec4 nearColour = tex;
        // A detail map's red channel is for level ground, its green for steep (rock).
        float detail = mix(tex.g, tex.r, smoothstep(0.62, 0.82, n.y));
        if (u_TerrainParams.x > 0.5) nearColour = vec4(far.rgb * detail * 2.0, far.a);
        float d = distance(v_WorldPos, u_Centre.xyz);
        tex = mix(nearColour, far, smoothstep(u_TerrainParams.y * 0.5, u_TerrainParams.y, d));
    }
#endif
#if IC_TEXTURED || IC_MODE == 2
    tex.rgb = SrgbToLinear(tex.rgb); // textures are authored in sRGB; light is summed linear
#endif
    vec4 albedo = tex * v_Color * vec4(u_Dye, 1.0);
#if IC_BOXMAP
    albedo.a = v_Color.a; // the atlas's alpha is the emission mask
#endif
    vec3 col;
#if IC_MODE == 1
    col = albedo.rgb;
#else
    {
        vec3 light = mix(u_AmbientGround, u_AmbientSky, n.y * 0.5 + 0.5);
        float ndl = max(dot(n, u_LightDir), 0.0);
        float sh = 1.0;
#if IC_SHADOWS
        if (ndl > 0.0 && u_ShadowStrength > 0.0) sh = mix(1.0, ShadowFactor(n), u_ShadowStrength);
#endif
        light += u_LightColor * (ndl * sh);
        vec3 v = normalize(u_CameraPos - v_WorldPos);
        vec3 h = normalize(u_LightDir + v);
        vec3 spec = u_LightColor * (pow(max(dot(n, h), 0.0), 8.0 + 120.0 * u_Gloss) * u_Gloss * sh);
        for (int i = 0; i < IC_POINT_LIGHTS; ++i) {
            vec3 l = u_PointPos[i].xyz - v_WorldPos;
            float dist = length(l);
            float att = clamp(1.0 - dist / u_PointPos[i].w, 0.0, 1.0);
            light += u_PointColor[i] * (max(dot(n, l / max(dist, 1e-4)), 0.0) * att * att);
        }
        col = albedo.rgb * light + spec;
    }
#endif
#if IC_BOXMAP
    {
        // The atlas marks the windows that can be lit; each storey of each cell column is lit or
        // not on its own, so the lights do not repeat with the cells.
        vec2 storey = floor(v_UV * vec2(1.0, max(u_BoxLayout.z, 1.0)));
        float on = step(0.45, fract(sin(dot(storey, vec2(12.9898, 78.233))) * 43758.5453));
        col += u_Emission * (tex.a * on);
    }
#else
    col += u_Emission;
#endif
#if IC_FOG
    {
        float dist = length(u_CameraPos - v_WorldPos);
#if IC_FOG == 1
        float f = clamp((u_Fog.w - dist) / max(u_Fog.w - u_Fog.z, 1e-3), 0.0, 1.0);
#elif IC_FOG == 2
        float f = exp(-u_Fog.y * dist);
#else
        float f = exp(-(u_Fog.y * dist) * (u_Fog.y * dist));
#endif
        col = mix(u_FogColor, col, f);
    }
#endif
    o_Color = vec4(col, albedo.a);
}
)GLSL";

// Places shadow casters in the light's clip space. The position, model matrix and colour sit at
// the same locations as in kSurfaceVertex, so the same mesh and instance layout feeds both; a
// location changed in one has to change in the other. u_ViewProj here must be the light transform
// that u_ShadowMatrix maps into 0..1 for the surface shader, or lookups miss the texels written by
// this pass. v_Alpha is the instance colour's alpha alone: no uv or texture is read, so a caster's
// shadow follows its mesh outline, not holes in its texture. kShadowFadeFragment is the one that
// reads it.
inline constexpr const char* kShadowVertex = R"GLSL(
layout(location = 0) in vec3 a_Position;
layout(location = 3) in vec4 a_M0;
layout(location = 4) in vec4 a_M1;
layout(location = 5) in vec4 a_M2;
layout(location = 6) in vec4 a_M3;
layout(location = 7) in vec4 a_Color;
uniform mat4 u_ViewProj;
out float v_Alpha;
void main() {
    v_Alpha = a_Color.a;
    gl_Position = u_ViewProj * (mat4(a_M0, a_M1, a_M2, a_M3) * vec4(a_Position, 1.0));
}
)GLSL";

// For casters that are not fading. Depth, the part of the result that ShadowFactor compares
// against, is written by the rasteriser, so the colour is just a constant. Without a discard the
// early depth test stays available. It leaves v_Alpha undeclared, which GLSL permits for a vertex
// output that goes unread. Choosing it over the fade program at alpha 1 changes no texel: there
// v_Alpha * 16 is 16, above the largest dither threshold of 15.5, so nothing would be discarded.
// At alpha 0.5 the value is 8, and 8 of the 16 thresholds pass.
inline constexpr const char* kShadowFragment = R"GLSL(
layout(location = 0) out vec4 o_Color;
void main() { o_Color = vec4(1.0); }
)GLSL";

// A caster that is fading (its alpha below 1) covers that share of the shadow
// map's texels in a 4x4 ordered dither, so its shadow fades with it. A program
// of its own: a discard would cost every other caster its early depth test.
inline constexpr const char* kShadowFadeFragment = R"GLSL(
in float v_Alpha;
layout(location = 0) out vec4 o_Color;
const float kDither[16] = float[16](0.5, 8.5, 2.5, 10.5, 12.5, 4.5, 14.5, 6.5,
                                    3.5, 11.5, 1.5, 9.5, 15.5, 7.5, 13.5, 5.5);
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy) & 3;
    if (v_Alpha * 16.0 < kDither[p.y * 4 + p.x]) discard;
    o_Color = vec4(1.0);
}
)GLSL";

// Full-screen gradient sky, drawn at the far plane.
inline constexpr const char* kSkyVertex = R"GLSL(
out vec2 v_Ndc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_Ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)GLSL";

// The view ray runs from the unprojected near point to the far one, so the colour depends on
// direction only. u_Exponent must be above 0, since pow(0, y) is undefined otherwise. With u_Stars
// at 1, cells hashing above 0.98 become stars, brighter the nearer to 1; the test for u_Stars
// above 0 also prevents a division by zero. Fog fills everything below the horizon and thins above
// it: at dir.y 0.125 h is 0.5, giving a quarter of u_FogAmount, and from 0.25 up none. The sun
// comes last, so fog does not dim it; u_SunCos above 1 turns off its glow as well as the disc.
inline constexpr const char* kSkyFragment = R"GLSL(
in vec2 v_Ndc;
uniform mat4 u_InvViewProj;
uniform vec3 u_Top;
uniform vec3 u_Horizon;
uniform vec3 u_Bottom;
uniform vec3 u_SunColor;
uniform vec3 u_SunDir;   // towards the sun
uniform float u_SunCos;  // cos of the disc radius; > 1 disables the disc
uniform float u_Stars;
uniform float u_Exponent;
uniform vec3 u_FogColor;  // linear, like the other colours
uniform float u_FogAmount; // 1 with fog on: the horizon fades into the fog
layout(location = 0) out vec4 o_Color;

float Hash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.1, 0.2, 0.3));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

void main() {
    vec4 a = u_InvViewProj * vec4(v_Ndc, -1.0, 1.0);
    vec4 b = u_InvViewProj * vec4(v_Ndc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 col;
    if (dir.y >= 0.0) col = mix(u_Horizon, u_Top, pow(dir.y, u_Exponent));
    else col = mix(u_Horizon, u_Bottom, pow(-dir.y, u_Exponent));
    if (u_Stars > 0.0 && dir.y > -0.05) {
        vec3 cell = floor(dir * 220.0);
        float h = Hash(cell);
        if (h > 1.0 - 0.02 * u_Stars) col += vec3((h - (1.0 - 0.02 * u_Stars)) / (0.02 * u_Stars));
    }
    if (u_FogAmount > 0.0) {
        float h = 1.0 - clamp(abs(dir.y) * 4.0, 0.0, 1.0);
        col = mix(col, u_FogColor, u_FogAmount * (dir.y < 0.0 ? 1.0 : h * h));
    }
    float s = dot(dir, u_SunDir);
    if (s > u_SunCos) col = mix(col, u_SunColor, smoothstep(u_SunCos, u_SunCos + (1.0 - u_SunCos) * 0.3, s));
    else if (u_SunCos <= 1.0) col += u_SunColor * 0.25 * pow(max(s, 0.0), 64.0);
    o_Color = vec4(col, 1.0);
}
)GLSL";

// Camera-facing particle quads: location 0 corner, 3 position + size, 4 colour.
inline constexpr const char* kParticleVertex = R"GLSL(
layout(location = 0) in vec2 a_Corner;
layout(location = 3) in vec4 a_PosSize;
layout(location = 4) in vec4 a_Color;
uniform mat4 u_ViewProj;
uniform vec3 u_CamRight;
uniform vec3 u_CamUp;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    vec3 wp = a_PosSize.xyz + (u_CamRight * a_Corner.x + u_CamUp * a_Corner.y) * a_PosSize.w;
    v_UV = a_Corner + 0.5;
    v_Color = a_Color;
    gl_Position = u_ViewProj * vec4(wp, 1.0);
}
)GLSL";

// Calls SrgbToLinear, so kSrgbToLinear has to come before this source. Only the texture's rgb is
// decoded: alpha is coverage and stays as it is, and v_Color and u_Tint are multiplied in
// unchanged, so they have to arrive linear already. Without a texture the quad becomes a soft
// white dot: alpha is 1 out to 0.15 from the centre, 0.5 at 0.325 and 0 from 0.5 on, so the quad's
// corners, about 0.71 away, never show. No light, shadow or fog is applied here; a particle's
// brightness comes from its texture, colour and tint.
inline constexpr const char* kParticleFragment = R"GLSL(
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D u_MainTex;
uniform int u_HasTexture;
uniform vec4 u_Tint;
layout(location = 0) out vec4 o_Color;
void main() {
    vec4 tex;
    if (u_HasTexture == 1) {
        tex = texture(u_MainTex, v_UV);
        tex.rgb = SrgbToLinear(tex.rgb);
    } else tex = vec4(1.0, 1.0, 1.0, 1.0 - smoothstep(0.15, 0.5, length(v_UV - 0.5)));
    o_Color = tex * v_Color * u_Tint;
}
)GLSL";

} // namespace ic::shaders
