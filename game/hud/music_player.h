// MusicPlayer: the music of a scene, a theme and its intensity layer (two
// looping clips of the same length on the music channel, so the player's music
// volume scales both). At start both layers play from their start, the theme
// at `volume`, the intensity layer silent. The intensity layer rises towards
// `volume` at `fadeIn` per second (of real time, so slow motion and pauses do
// not hold a fade) while the player fights: an enemy (an active object with
// one of `enemyTags`) is within `enemyRange` of the object tagged "Player", or
// Fight() was called less than `fightHold` seconds ago (the hammer and the
// weapons call it); after that it falls back at `fadeOut` per second. The
// look for enemies runs once every `scanInterval` seconds of real time (the
// fades are slow enough not to hear the difference), not every frame.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

#include <string>
#include <vector>

namespace game {

class MusicPlayer : public ic::Behaviour {
  public:
    ic::Ref<ic::AudioSource> theme;
    ic::Ref<ic::AudioSource> intensity;
    float volume = 0.7f;     // of the theme, and of the intensity layer at full
    float fadeIn = 0.5f;     // intensity per second while fighting
    float fadeOut = 0.2f;    // intensity per second after
    float enemyRange = 45;   // m
    float fightHold = 4;     // s a fight lasts after Fight()
    std::vector<std::string> enemyTags{"Enemy", "Jet", "Mech"};
    float scanInterval = 0.25f; // s of real time between two looks for enemies; 0: every frame
    float level = 0;         // the intensity layer's share of `volume` now (0..1)
    bool fighting = false;
    int scans = 0;           // readout: looks for enemies so far

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // The player fights now (a strike, a throw, a shot).
    void Fight();
    // Tells the scene's music player, when there is one, that the player fights.
    static void NoteFight();

    // One step of the intensity level towards 1 (fighting) or 0.
    static float Step(float level, bool fighting, float dt, float fadeIn, float fadeOut);
    static void Register();

  private:
    bool EnemyNear() const;
    float sinceFight_ = 1e9f;
    float sinceScan_ = 1e9f; // the first frame looks
    bool enemyNear_ = false; // what the last look found
};

} // namespace game
