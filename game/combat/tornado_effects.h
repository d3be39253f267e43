// TornadoEffects: on the robot's tornado object. A contact with an "Enemy" or
// "Jet" object makes it the target: each frame it is lifted and spun, and a
// "FlyOff" is scheduled 2 s later; the first FlyOff ends the lift. Each FlyOff
// sets an enemy's "isDie" flag and schedules a "DieOff" 1 s later, which clears
// the flag and deals 50 through the target's damage receiver, with the
// tornado's parent object as the killer. One FlyOff per lifted frame, so the
// total damage grows with the frame rate. Delayed steps act on whatever target
// is current when they run. One target at a time: while the current one is
// being lifted or still has steps pending, and is alive, contacts with others
// are passed by, so no target is left up in the air unhurt.
#pragma once

#include "engine/physics/physics.h"

namespace game {

class TornadoEffects : public ic::Behaviour {
  public:
    static constexpr int kDamage = 50;

    void OnCollisionEnter(const ic::Collision& c) override;
    // A trigger tornado works the same way.
    void OnTriggerEnter(ic::Collider& other) override;
    void Update() override;
    void FlyOff();
    void DieOff();

    bool lifting() const { return fly; }
    ic::GameObject* target() const { return colidedGameObject.get(); }

  private:
    void Contact(ic::GameObject& other);
    void SetIsDie(bool value);
    bool Busy() const;
    bool fly = false;
    int pendingSteps_ = 0; // FlyOff and DieOff steps scheduled and not yet run
    ic::Ref<ic::GameObject> colidedGameObject;
};

} // namespace game
