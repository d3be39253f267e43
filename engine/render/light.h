// Light component. Directional lights light the scene from the object's
// forward axis (the first enabled one casts the shadow map); point and spot
// lights (spots are lit as points) reach `range` metres.
#pragma once

#include "engine/core/object.h"

namespace ic {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class Light : public Behaviour {
public:
    Light();
    ~Light() override;

    LightType type = LightType::Directional;
    Color color{1, 0.96f, 0.88f, 1};
    float intensity = 1;
    float range = 10;              // metres (point and spot)
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 0.8f;   // 0..1
    float shadowDistance = 60;     // metres from the camera covered by shadows
};

} // namespace ic
