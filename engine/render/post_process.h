// The 3D image's way to the screen: the cameras draw linear light into a
// high-range scene target; Resolve then adds bloom, maps the light to the
// screen with the exposure and a filmic curve (which encodes for the display)
// and (optionally) smooths edges with FXAA. The GUI is drawn over the result, untouched.
//
//   scene (RGBA16F, w × h, depth)
//     -> bloom: bright-pass into w/4 × h/4, blurred down to w/8 and w/16,
//        added back up (three small targets)                      [bloom]
//     -> tone map: scene × exposure + bloom, filmic curve with the display encoding
//        -> straight to the output, or to an RGBA8 image with luma in alpha
//     -> FXAA from that image to the output                       [antiAliasing]
//
// The scene format falls back where a GPU cannot draw into half floats:
// RGBA16F, then R11F_G11F_B10F, then RGB10_A2 and RGBA8 (highlights above 1
// clip there and bloom sees less). Every pass is one full-screen triangle.
#pragma once

#include "engine/render/gl.h"
#include "engine/render/render_server.h"

#include <memory>

namespace ic {

struct PostSettings {
    float exposure = 1;           // scales the linear light before the filmic curve
    bool bloom = true;            // glow around bright (emissive) pixels
    float bloomThreshold = 1.6f;  // linear light (after exposure) where the glow is full, softly from 0.75 of it
    float bloomIntensity = 0.7f;  // how much of the blurred bright light is added back
    bool antiAliasing = true;     // FXAA over the tone-mapped image
};

class PostProcess {
public:
    PostProcess();
    ~PostProcess();
    PostProcess(const PostProcess&) = delete;
    PostProcess& operator=(const PostProcess&) = delete;

    // With a GL context current: builds the shared resources (the programs
    // are built when first used). False (logged) when the context cannot.
    bool Init();
    void Release();
    bool HasGpu() const;

    // The target the cameras draw into, made (or remade) at this size in the
    // best format the GPU can draw into. Null when none can be made.
    RenderTarget* SceneTarget(int width, int height);
    TargetFormat sceneFormat() const;

    // Draws the scene target into `out` (null = the default framebuffer of
    // outWidth × outHeight), through the passes `settings` switch on. Counts
    // its passes into stats (draw calls and CPU time) when given.
    void Resolve(const PostSettings& settings, RenderTarget* out, int outWidth, int outHeight,
                 RenderStats* stats = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ic
