/*
 * Moves the player's settings between the preferences store and the engine modules that use them.
 * Load reads and clamps, Save only stores and Apply only pushes values out, so a change that must
 * both take effect and last needs Save and Apply. SettingsSubsystem applies the stored values
 * once, then watches for loss of focus on every frame. Consent and progress are written through
 * the keys helpers instead of GameSettings.
 */
#include "game/frontend/game_settings.h"

#include "engine/audio/audio_server.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/selectable.h"
#include "game/core/stored_keys.h"
#include "game/match/game_dialogs.h"
#include "game/services/quillfern_ads.h"
#include "packages/ads/mediation.h"
#include "packages/joystick/virtual_input.h"

#include <algorithm>

namespace game {

namespace sk = settings_keys;

GameSettings GameSettings::Load() {
    using ic::PlayerPrefs::GetInt;
    // The struct's own initialisers serve as the fallback for absent keys, so most defaults are
    // set in one place; invertLook passes a literal 0, which has to agree with its initialiser.
    GameSettings s;
    s.masterVolume = GetInt(sk::kMasterVolume, s.masterVolume);
    s.musicVolume = GetInt(sk::kMusicVolume, s.musicVolume);
    s.effectsVolume = GetInt(sk::kEffectsVolume, s.effectsVolume);
    s.quality = GetInt(sk::kQuality, s.quality);
    s.frameRateCap = GetInt(sk::kFrameRateCap, s.frameRateCap);
    s.cameraSensitivity = GetInt(sk::kCameraSensitivity, s.cameraSensitivity);
    s.invertLook = GetInt(sk::kInvertLook, 0) != 0;
    s.controlsSize = GetInt(sk::kControlsSize, s.controlsSize);
    s.controlsOpacity = GetInt(sk::kControlsOpacity, s.controlsOpacity);
    s.Clamp();
    return s;
}

// Of the methods here only Load calls this; Save and Apply use the fields as they stand, so code
// that sets a field directly must keep it in range.
void GameSettings::Clamp() {
    masterVolume = std::clamp(masterVolume, 0, 100);
    musicVolume = std::clamp(musicVolume, 0, 100);
    effectsVolume = std::clamp(effectsVolume, 0, 100);
    quality = std::clamp(quality, 0, 2);
    // The cap is a choice, not a range: 45 becomes 0 (none) and is not rounded to 30 or 60.
    if (frameRateCap != 30 && frameRateCap != 60) frameRateCap = 0;
    cameraSensitivity = std::clamp(cameraSensitivity, 25, 300);
    controlsSize = std::clamp(controlsSize, 70, 115);
    controlsOpacity = std::clamp(controlsOpacity, 20, 100);
}

void GameSettings::Save() const {
    using ic::PlayerPrefs::SetInt;
    SetInt(sk::kMasterVolume, masterVolume);
    SetInt(sk::kMusicVolume, musicVolume);
    SetInt(sk::kEffectsVolume, effectsVolume);
    SetInt(sk::kQuality, quality);
    SetInt(sk::kFrameRateCap, frameRateCap);
    SetInt(sk::kCameraSensitivity, cameraSensitivity);
    SetInt(sk::kInvertLook, invertLook ? 1 : 0);
    SetInt(sk::kControlsSize, controlsSize);
    SetInt(sk::kControlsOpacity, controlsOpacity);
}

ic::RenderQuality GameSettings::QualityPreset(int quality, int frameRateCap) {
    ic::RenderQuality q;
    // Low: hard shadow edges, no bloom, no anti-aliasing; medium: soft shadows
    // and anti-aliasing; high: bloom as well. Every preset lights in linear
    // light with the filmic tone map.
    switch (std::clamp(quality, 0, 2)) {
    case 0:
        // The braces replace the whole struct, flags included, so the switches must be turned off
        // after this assignment. The high preset turns none off and relies on the struct's
        // defaults.
        q = {512, 25, 0.35f, 0.6f, 0};
        q.softShadows = q.bloom = q.antiAliasing = false;
        break;
    case 1:
        q = {1024, 40, 0.65f, 0.8f, 0};
        q.bloom = false;
        break;
    default: q = {2048, 60, 1.0f, 1.0f, 0}; break;
    }
    // Replaces the 0 that each preset puts in the cap's place; a negative cap becomes 0.
    q.frameRateCap = std::max(frameRateCap, 0);
    return q;
}

const char* GameSettings::QualityName(int quality) {
    static const char* names[] = {"LOW", "MEDIUM", "HIGH"};
    // Out-of-range values take the nearest name: -1 gives "LOW" and 7 gives "HIGH". The strings
    // are static, so callers must not free them.
    return names[std::clamp(quality, 0, 2)];
}

void GameSettings::Apply() const {
    ic::AudioServer& audio = ic::AudioServer::Get();
    // Converting to float before dividing matters: 50 becomes 0.5, where integer division would
    // give 0.
    audio.SetMasterVolume(float(masterVolume) / 100);
    audio.SetChannelVolume(ic::AudioChannel::Music, float(musicVolume) / 100);
    audio.SetChannelVolume(ic::AudioChannel::Effects, float(effectsVolume) / 100);
    // Without a renderer only the graphics part is skipped; the other modules still get their
    // values.
    if (ic::RenderSubsystem* r = ic::RenderSubsystem::TryGet()) r->SetQuality(QualityPreset(quality, frameRateCap));
    const float look = float(cameraSensitivity) / 100;
    ic::Input::Get().SetAxisScale("Mouse X", look);
    // Inversion is only a negative scale: at 150 % the axes get 1.5 and -1.5.
    ic::Input::Get().SetAxisScale("Mouse Y", invertLook ? -look : look);
    joystick::VirtualInput::SetAppearance(float(controlsSize) / 100, float(controlsOpacity) / 100);
}

// Any stored value other than 1 counts as no consent.
bool ConsentGiven() { return keys::ReadInt(keys::kConsentAd) == 1; }

// Both the choice and the mark that the question was answered are stored before the ads package
// starts again.
void SetConsent(bool given) {
    keys::WriteInt(keys::kConsentAd, given ? 1 : 0);
    ic::PlayerPrefs::SetInt(sk::kConsentAnswered, 1);
    QuillfernAds* wrapper = QuillfernAds::Instance();
    // The wrapper's userConsent can only withhold: if it is false, a given consent still
    // initialises as declined. Without a wrapper the player's answer decides alone.
    const bool allowed = wrapper ? wrapper->userConsent : true;
    ads::Mediation::Get().Initialize(allowed && given);
    ic::Log::Info(std::string("Settings: advertising consent ") + (given ? "given" : "declined"));
}

void ResetStoredProgress() {
    // Group keys are numbered from 1, not 0.
    for (int g = 1; g <= 4; ++g) keys::WriteInt(keys::UnlockCountKey(g), 0);
    keys::WriteInt(keys::kLevelOpen, 0);
    keys::WriteInt(keys::kPlayerselect1, 0);
    ic::Log::Info("Settings: stored progress reset");
}

// ---------------------------------------------------------------------------

SettingsSubsystem::SettingsSubsystem(ic::Engine& engine) : engine_(engine) {
    // The handler captures this, so the subsystem must outlive the registered action. It only
    // records the value; Frame acts on it at its next run.
    engine.RegisterScriptAction("focus", [this](const ic::Json& v, std::string& error) {
        if (!v.is_boolean()) {
            error = "\"focus\" needs true or false, got " + v.dump();
            return false;
        }
        scriptFocus_ = v.get<bool>();
        return true;
    });
}

void SettingsSubsystem::Frame() {
    if (!applied_) {
        GameSettings::Load().Apply();
        applied_ = true;
    }
    // The script flag and the window must both report focus; without a renderer the script flag
    // decides alone.
    bool focused = scriptFocus_;
    if (ic::RenderSubsystem* r = ic::RenderSubsystem::TryGet())
        focused = focused && r->window().HasFocus() && !r->window().IsMinimized();
    // Acts only on the change from focused to unfocused, so a window left in the background does
    // not press the button again each frame. Regaining the focus resumes nothing. focused_ starts
    // true, so a first frame without focus counts as a loss.
    if (focused_ && !focused) PauseRunningLevel();
    focused_ = focused;
}

void SettingsSubsystem::PauseRunningLevel() {
    // A level runs while its pause button is shown: pressing it pauses and
    // shows the pause panel. Menus and open dialogs have nothing to pause.
    GameDialogs_GC02* dialogs = GameDialogs_GC02::instance.get();
    if (!dialogs || !dialogs->PauseBtn || !dialogs->PauseBtn->activeInHierarchy()) return;
    auto* button = dialogs->PauseBtn->GetComponent<ic::ui::Button>();
    // A button the player could not press now is not pressed for them either.
    if (!button || !button->interactable) return;
    ic::Log::Info("Settings: the window lost the focus; level paused");
    button->InvokeOnClick();
}

void SettingsSubsystem::Dump(ic::Json& out) {
    // Reads the store afresh, while the "applied" values come from the running modules, so a
    // quality that was saved but not applied shows up as a difference. The graphics entries are
    // absent when there is no renderer.
    const GameSettings s = GameSettings::Load();
    ic::Json applied;
    const ic::AudioServer& audio = ic::AudioServer::Get();
    applied["master_volume"] = audio.masterVolume();
    applied["music_volume"] = audio.ChannelVolume(ic::AudioChannel::Music);
    applied["effects_volume"] = audio.ChannelVolume(ic::AudioChannel::Effects);
    if (ic::RenderSubsystem* r = ic::RenderSubsystem::TryGet()) {
        const ic::RenderQuality& q = r->quality();
        applied["shadow_map_size"] = q.shadowMapSize;
        applied["shadow_distance"] = q.shadowDistance;
        applied["particle_scale"] = q.particleScale;
        applied["render_scale"] = q.renderScale;
        applied["frame_rate_cap"] = q.frameRateCap;
        applied["soft_shadows"] = q.softShadows;
        applied["bloom"] = q.bloom;
        applied["anti_aliasing"] = q.antiAliasing;
    }
    applied["look_x"] = ic::Input::Get().AxisScale("Mouse X");
    applied["look_y"] = ic::Input::Get().AxisScale("Mouse Y");
    applied["controls_scale"] = joystick::VirtualInput::AppearanceScale();
    applied["controls_opacity"] = joystick::VirtualInput::AppearanceOpacity();
    applied["ads_consent"] = ads::Mediation::Get().consent();
    out["settings"] = {{"quality", GameSettings::QualityName(s.quality)},
                       {"focused", focused_},
                       {"applied", applied}};
}

void AddSettingsSubsystem(ic::Engine& engine) {
    // Calling this twice adds one subsystem; a second would register "focus" again and press the
    // pause button a second time.
    if (!engine.GetSubsystem<SettingsSubsystem>()) engine.AddSubsystem(std::make_unique<SettingsSubsystem>(engine));
}

} // namespace game
