/*
 * Drives a two-layer music mix. Start sets both sources looping and playing; each Update then
 * decides whether a fight is on, moves `level` one step and writes it to the intensity source's
 * volume. The fight state joins two signals: the timer that Fight() resets and the stored result
 * of a periodic tag search. Callers without a reference go through the static NoteFight, which
 * reaches whichever instance last ran Start or Update.
 */
#include "game/hud/music_player.h"

#include <algorithm>

namespace game {

namespace {
MusicPlayer* g_current = nullptr;
}

// The change is linear and then clamped: at fadeIn 0.5 and dt 0.1, a level of 0.98 would reach
// 1.03 and ends at 1, so a long frame cannot overshoot.
float MusicPlayer::Step(float level, bool fighting, float dt, float fadeIn, float fadeOut) {
    level += fighting ? fadeIn * dt : -fadeOut * dt;
    return std::clamp(level, 0.0f, 1.0f);
}

void MusicPlayer::Start() {
    g_current = this;
    for (ic::AudioSource* s : {theme.get(), intensity.get()}) {
        if (!s) continue;
        s->setMusic(true);
        s->setLoop(true);
    }
    if (ic::AudioSource* s = theme.get()) {
        s->setVolume(volume);
        s->Play();
    }
    if (ic::AudioSource* s = intensity.get()) {
        s->setVolume(volume * level);
        s->Play();
    }
}

// Stops at the first active match, and an enemy exactly at enemyRange counts. Without a player
// object there is nothing to measure from, so the answer is false.
bool MusicPlayer::EnemyNear() const {
    ic::GameObject* player = ic::FindWithTag("Player");
    if (!player) return false;
    const ic::Vec3 at = player->transform().position();
    for (const std::string& tag : enemyTags)
        for (ic::GameObject* e : ic::FindGameObjectsWithTag(tag))
            if (e->activeInHierarchy() && glm::length(e->transform().position() - at) <= enemyRange) return true;
    return false;
}

void MusicPlayer::Fight() { sinceFight_ = 0; }

void MusicPlayer::OnDestroy() {
    // Another instance may have taken the pointer since; it must not lose it when this one goes.
    if (g_current == this) g_current = nullptr;
}

void MusicPlayer::NoteFight() {
    if (g_current) g_current->Fight();
}

void MusicPlayer::Update() {
    g_current = this;
    const float dt = ic::Time::unscaledDeltaTime();
    sinceFight_ += dt;
    sinceScan_ += dt;
    if (sinceScan_ >= scanInterval) {
        // Reset to zero rather than reduced by the interval, so a long frame leads to one scan,
        // not a burst of them. enemyNear_ holds its value until the next scan.
        sinceScan_ = 0;
        enemyNear_ = EnemyNear();
        ++scans;
    }
    fighting = sinceFight_ < fightHold || enemyNear_;
    level = Step(level, fighting, dt, fadeIn, fadeOut);
    if (ic::AudioSource* s = intensity.get()) s->setVolume(volume * level);
}

void MusicPlayer::Register() {
    using M = MusicPlayer;
    ic::Registry::Get()
        .Component<M>("MusicPlayer")
        .Field("theme", &M::theme)
        .Field("intensity", &M::intensity)
        .Field("volume", &M::volume, ic::InRange(0, 1))
        .Field("fadeIn", &M::fadeIn, ic::Above(0).Unit("1/s"))
        .Field("fadeOut", &M::fadeOut, ic::Above(0).Unit("1/s"))
        .Field("enemyRange", &M::enemyRange, ic::AtLeast(0).Unit("m"))
        .Field("fightHold", &M::fightHold, ic::AtLeast(0).Unit("s"))
        .Field("enemyTags", &M::enemyTags)
        .Field("scanInterval", &M::scanInterval, ic::AtLeast(0).Unit("s"))
        .Field("level", &M::level, ic::StateOnly())
        .Field("fighting", &M::fighting, ic::StateOnly())
        .Field("scans", &M::scans, ic::StateOnly())
        .Handler("Fight", &M::Fight);
}

} // namespace game
