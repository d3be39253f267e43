// Trigger volumes placed by level content. They keep no state: every entry
// acts again.
//   failcaller     something tagged "Mech" entering fails the level at once
//   successout     the player ("Player") entering counts as one kill
//   triggerattack  shows `fireset` while the player is inside
//   newsetter      shows `set` when anything enters, and never hides it
#pragma once

#include "engine/core/engine.h"
#include "engine/physics/collider.h"

namespace game {

class failcaller : public ic::Behaviour {
  public:
    void OnTriggerEnter(ic::Collider& other) override;
};

class successout : public ic::Behaviour {
  public:
    void OnTriggerEnter(ic::Collider& other) override;
};

class triggerattack : public ic::Behaviour {
  public:
    ic::Ref<ic::GameObject> fireset;
    void OnTriggerEnter(ic::Collider& other) override;
    void OnTriggerExit(ic::Collider& other) override;
};

class newsetter : public ic::Behaviour {
  public:
    ic::Ref<ic::GameObject> set;
    void OnTriggerEnter(ic::Collider& other) override;
};

void RegisterLevelTriggers();

} // namespace game
