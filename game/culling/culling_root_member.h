// CullingRootMember: on a scenery root made at run time (a level's environment
// copy, made by the level set-up after the scene has loaded). At its start-up
// it offers every renderer under it to the ECL_CullingSphere on the main camera
// (RegisterObject: the sphere's tags, layers and "_Color" rule decide), as the
// sphere's own start-up does for what lies under its root. Without a sphere it
// does nothing.
#pragma once

#include "engine/core/object.h"

namespace game {

class CullingRootMember : public ic::Behaviour {
  public:
    void Start() override;
    static void Register();
};

} // namespace game
