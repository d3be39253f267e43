// Scene lighting settings: sky, fog and ambient light.
//
// The static functions act on the render subsystem's environment at once and
// last until the scene is unloaded (then the defaults return). A
// RenderSettings component in a scene applies its fields when it is enabled.
// Sky names are those of SkyPresets (sky.h): "Default", "Day", "Dusk", "Night",
// "Overcast", "SpaceScene1".."SpaceScene4", and any registered or loaded ones.
#pragma once

#include "engine/core/object.h"
#include "engine/render/sky.h"

#include <string>
#include <vector>

namespace ic {

struct EnvironmentSettings;

class RenderSettings : public Behaviour {
public:
    std::string sky = "Default";
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.7f, 0.78f, 0.88f, 1};
    float fogDensity = 0.01f;       // per metre (exponential modes)
    float fogStartDistance = 20;    // metres (linear)
    float fogEndDistance = 300;
    Color ambientSkyColor{0.45f, 0.5f, 0.6f, 1};
    Color ambientGroundColor{0.25f, 0.23f, 0.2f, 1};
    float ambientIntensity = 1;
    Color sunTint{1, 1, 1, 1};      // multiplies the sun's colour here (moonlight at night)

    void OnEnable() override;
    void Apply() const;

    // ---- static API
    // Switches the sky; false (logged) when no preset has that name.
    static bool SetSky(const std::string& name);
    static const std::string& currentSky();
    static void SetFog(bool on);
    static bool fogEnabled();
    static void SetFogColor(Color c);
    static void SetFogDensity(float d);
    static void SetAmbient(Color sky, Color ground, float intensity = 1);
    // The environment itself (sky colours, fog, ambient) for finer control.
    static EnvironmentSettings& environment();
    // Back to the defaults (done on scene unload).
    static void Reset();
};

// Switches between named skies: the sky package's switcher. `skies` lists the
// names; at start-up the one at `firstSceneIndex` is shown (when in range).
class SkySwitcher : public Behaviour {
public:
    std::vector<std::string> skies{"SpaceScene1", "SpaceScene2", "SpaceScene3", "SpaceScene4"};
    int firstSceneIndex = 0;
    bool applyOnStart = true;

    void Start() override;
    // Shows the sky of that name (any preset name, listed or not).
    void SwitchTo(std::string name);
    // Shows skies[index]; out of range is logged and ignored.
    void SwitchToIndex(int index);
    const std::string& current() const { return current_; }

private:
    std::string current_;
};

} // namespace ic
