/*
 * Plays a click sound and switches objects on or off, checking references first so that callers
 * need no null tests.
 */
#include "game/frontend/button_sound.h"

#include "engine/core/log.h"

namespace game {

void PlayButtonSound(ic::Component& self, const ic::AudioClipRef& clip) {
    auto* source = self.GetComponent<ic::AudioSource>();
    if (!source || !clip) return;
    source->PlayOneShot(clip);
    ic::Log::Debug("buttonSound: " + self.gameObject().name);
}

void SetShown(const ic::Ref<ic::GameObject>& obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

} // namespace game
