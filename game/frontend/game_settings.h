// The player's settings: sound, graphics, camera, on-screen controls. They
// live in the preferences store under keys of their own ("settings.*"), apply
// at once and survive restarts. Absent keys read as the defaults below; stored
// values out of range are clamped when read (the store is left as it is).
//
// Graphics quality is a preset of the renderer's quality (shadow-map size,
// shadow distance, particle counts, render scale) plus a frame-rate cap:
//   low     512 texels, 25 m, 35 % particles, 60 % render scale
//   medium 1024 texels, 40 m, 65 % particles, 80 % render scale
//   high   2048 texels, 60 m, all particles, full resolution
// Camera sensitivity scales the look axes ("Mouse X", "Mouse Y", which the
// mouse, the right stick's mapping and the look pad feed); invert-look turns
// "Mouse Y" round. The on-screen controls' size and opacity go to the joystick
// package; the size stays within 70..115 % so grown controls keep clear of the
// HUD's own buttons. The advertising consent is the consent splash's stored
// "ConsentAd"; changing it here initialises the ads package again with it.
//
// SettingsSubsystem applies the stored settings at the first frame (every
// subsystem exists by then), pauses a running level when the window loses the
// focus (by pressing its pause button, as the player would), registers the
// input-script action "focus" (true/false: the window gains or loses the
// focus) and adds "settings" to the headless dump: the stored values and what
// the engine applies now.
#pragma once

#include "engine/core/engine.h"
#include "engine/render/render_subsystem.h"

namespace game {

namespace settings_keys {
inline constexpr const char* kMasterVolume = "settings.masterVolume";         // percent 0..100
inline constexpr const char* kMusicVolume = "settings.musicVolume";           // percent 0..100
inline constexpr const char* kEffectsVolume = "settings.effectsVolume";       // percent 0..100
inline constexpr const char* kQuality = "settings.quality";                   // 0 low, 1 medium, 2 high
inline constexpr const char* kFrameRateCap = "settings.frameRateCap";         // 30, 60 or 0 (none)
inline constexpr const char* kCameraSensitivity = "settings.cameraSensitivity"; // percent 25..300
inline constexpr const char* kInvertLook = "settings.invertLook";             // 0 or 1
inline constexpr const char* kControlsSize = "settings.controlsSize";         // percent 70..115
inline constexpr const char* kControlsOpacity = "settings.controlsOpacity";   // percent 20..100
// 1 once the player answered the consent splash (either way), so a decline
// is not asked again at every start.
inline constexpr const char* kConsentAnswered = "settings.consentAnswered";
} // namespace settings_keys

struct GameSettings {
    int masterVolume = 100;
    int musicVolume = 100;
    int effectsVolume = 100;
    int quality = 1; // MEDIUM: holds 60 fps on a software rasteriser; HIGH adds bloom and full resolution
    int frameRateCap = 60;
    int cameraSensitivity = 100;
    bool invertLook = false;
    int controlsSize = 100;
    int controlsOpacity = 100;

    static GameSettings Load();
    void Save() const;
    // Into the audio server, the renderer, the input module and the joystick package.
    void Apply() const;
    // Every value into its range (frame-rate caps other than 30 and 60 become none).
    void Clamp();

    static ic::RenderQuality QualityPreset(int quality, int frameRateCap);
    static const char* QualityName(int quality); // "LOW", "MEDIUM", "HIGH"
};

// The player's stored advertising consent (stored "ConsentAd" 1).
bool ConsentGiven();
// Stores the consent choice and initialises the ads package again with it.
void SetConsent(bool given);
// Back to a fresh install's progress: the unlock counts of the four groups,
// the open groups and the robot unlock are written as 0 (read as absent). The
// settings, the consent, the rating answers and the prize-wheel wallet stay.
void ResetStoredProgress();

class SettingsSubsystem : public ic::Subsystem {
  public:
    explicit SettingsSubsystem(ic::Engine& engine);
    const char* name() const override { return "settings"; }
    void Frame() override;
    void Dump(ic::Json& out) override;

  private:
    void PauseRunningLevel();
    ic::Engine& engine_;
    bool applied_ = false;
    bool scriptFocus_ = true; // the input script's "focus" action
    bool focused_ = true;
};

// SettingsSubsystem and the settings screen's behaviour.
void RegisterSettingsTypes();
void AddSettingsSubsystem(ic::Engine& engine);

} // namespace game
