/*
 * Slows a corpse's death clip and schedules its removal at start-up.
 */
#include "game/combat/destroy_object.h"

namespace game {

void DestroyObject::Start() {
    anim = GetComponent<ic::Animation>();
    ic::Destroy(&gameObject(), 6);
    if (anim) anim->SetSpeed("died", 0.3f);
}

} // namespace game
