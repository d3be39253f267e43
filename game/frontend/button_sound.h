// The button sound of the front-end screens: played once through the audio
// source on the behaviour's own object. A missing source or clip is skipped.
#pragma once

#include "engine/audio/audio_source.h"

namespace game {

void PlayButtonSound(ic::Component& self, const ic::AudioClipRef& clip);

// Switches a referenced object on or off; a missing reference is skipped.
void SetShown(const ic::Ref<ic::GameObject>& obj, bool shown);

} // namespace game
