/*
 * Edits the player's settings through one panel, by pointer or by a focus that keyboard and
 * gamepad move from row to row. The controls' handlers write one value into settings_ and call
 * Changed, which clamps, saves, applies and redraws. Keyboard steps go through the same handlers,
 * so both kinds of input end on one path. Consent and the progress reset are kept apart from
 * settings_ and skip Changed. Start or Open must load settings_ before a change, since Changed
 * saves the whole object.
 */
#include "game/frontend/settings_screen.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/frontend/button_sound.h"

#include <cmath>

namespace game {

namespace {

// These numbers are compared with focusedRow, which is an index into `rows`, so their order must
// match the order of that list.
enum Row {
    kMaster = 0, kMusic, kEffects, kQuality, kFrameRate, kSensitivity, kInvert, kSize, kOpacity, kConsent, kReset,
    kBack, kRowCount
};
// Row of each slider, in `sliders` order.
constexpr int kSliderRows[] = {kMaster, kMusic, kEffects, kSensitivity, kSize, kOpacity};
// 0 stands for no cap. The positions match frameRateMarks.
constexpr int kFrameRates[] = {30, 60, 0};

// Turns an analogue axis into -1, 0 or 1: 0.8 gives 1, while 0.4 and exactly 0.5 give 0.
int Direction(float v) { return v > 0.5f ? 1 : (v < -0.5f ? -1 : 0); }

} // namespace

void SettingsScreen::Sound() { PlayButtonSound(*this, buttonSound); }

void SettingsScreen::Start() {
    settings_ = GameSettings::Load();
    SetShown(resetDialog, false);
    if (resetDoneText) resetDoneText->text.clear();
    SetShown(panel, startOpen);
    SetFocus(0);
    Show();
}

// Row 5 is found at position 3 of kSliderRows and gives sliders[3]. The result is null for a row
// without a slider, for a list that is too short and for an unset entry, so callers must test it.
ic::ui::Slider* SettingsScreen::SliderOfRow(int row) const {
    for (size_t i = 0; i < std::size(kSliderRows) && i < sliders.size(); ++i)
        if (kSliderRows[i] == row) return sliders[i].get();
    return nullptr;
}

// The values stand in the same order as kSliderRows. Short lists and unset controls are skipped,
// so a panel may leave some out.
void SettingsScreen::Show() {
    const int values[] = {settings_.masterVolume,      settings_.musicVolume,  settings_.effectsVolume,
                          settings_.cameraSensitivity, settings_.controlsSize, settings_.controlsOpacity};
    for (size_t i = 0; i < std::size(values); ++i) {
        // A notifying set would run the slider's handler, which calls Changed and so comes back
        // here.
        if (i < sliders.size() && sliders[i]) sliders[i]->SetValueWithoutNotify(float(values[i]));
        if (i < sliderTexts.size() && sliderTexts[i]) sliderTexts[i]->text = std::to_string(values[i]) + "%";
    }
    for (size_t i = 0; i < qualityMarks.size(); ++i) SetShown(qualityMarks[i], int(i) == settings_.quality);
    for (size_t i = 0; i < frameRateMarks.size() && i < std::size(kFrameRates); ++i)
        SetShown(frameRateMarks[i], kFrameRates[i] == settings_.frameRateCap);
    if (invertLookText) invertLookText->text = settings_.invertLook ? "ON" : "OFF";
    if (consentText) consentText->text = ConsentGiven() ? "ON" : "OFF";
}

// Clamping comes first so that the stored, applied and displayed values are the same ones.
void SettingsScreen::Changed() {
    settings_.Clamp();
    settings_.Save();
    settings_.Apply();
    Show();
}

// Moves the focus and shows only that row's mark, the row's first child.
void SettingsScreen::SetFocus(int row) {
    const int count = int(rows.size());
    if (count == 0) return;
    // Wraps at both ends. With 12 rows, -1 becomes 11 and 12 becomes 0; adding count is needed
    // because % keeps the sign of a negative row.
    focusedRow = ((row % count) + count) % count;
    for (int i = 0; i < count; ++i) {
        if (!rows[size_t(i)]) continue;
        ic::Transform& t = rows[size_t(i)]->transform();
        if (t.childCount() > 0) t.GetChild(0)->gameObject().SetActive(i == focusedRow);
    }
}

// A direction acts only in the frame it changes, so a held stick moves one row or one step, not
// one per frame.
void SettingsScreen::Update() {
    if (!panel || !panel->activeInHierarchy()) return;
    const ic::Input& in = ic::Input::Get();
    const int v = in.HasAxis("Vertical") ? Direction(in.GetAxisRaw("Vertical")) : 0;
    const int h = in.HasAxis("Horizontal") ? Direction(in.GetAxisRaw("Horizontal")) : 0;
    const bool submit = in.HasButton("Submit") && in.GetButtonDown("Submit");
    const bool cancel = in.HasButton("Cancel") && in.GetButtonDown("Cancel");
    const bool asking = resetDialog && resetDialog->activeInHierarchy();
    // While the reset question is open, only Submit and Cancel act, and they answer it.
    if (asking) {
        if (submit) ConfirmReset();
        else if (cancel) CancelReset();
    } else {
        if (v != 0 && v != lastVertical_) SetFocus(focusedRow - v); // up is positive: the row above
        if (h != 0 && h != lastHorizontal_) Step(h);
        if (submit) PressFocused();
        else if (cancel) Close();
    }
    // Recorded even while the question is open, so a direction held until it closes does not count
    // as a new press.
    lastVertical_ = v;
    lastHorizontal_ = h;
}

void SettingsScreen::Step(int direction) {
    if (ic::ui::Slider* s = SliderOfRow(focusedRow)) {
        // A twentieth of the range, rounded and at least 1: 0..100 steps by 5, 25..300 by 14
        // (13.75 rounded) and 70..115 by 2.
        const float step = std::max(1.0f, std::round((s->maxValue() - s->minValue()) / 20));
        s->setValue(s->value() + step * float(direction)); // runs the slider's own binding
        return;
    }
    switch (focusedRow) {
    case kQuality: SetQuality(std::clamp(settings_.quality + direction, 0, 2)); break;
    // Moves along 30, 60, none and stops at the ends. A cap that is not in the list leaves i at 2
    // and is treated as none.
    case kFrameRate: {
        int i = 0;
        while (i < 2 && kFrameRates[i] != settings_.frameRateCap) ++i;
        SetFrameRateCap(kFrameRates[std::clamp(i + direction, 0, 2)]);
        break;
    }
    // A switch has two states, so left and right both flip it.
    case kInvert: ToggleInvertLook(); break;
    case kConsent: ToggleConsent(); break;
    default: break;
    }
}

// Submit only goes forward, so quality and frame rate wrap round here, unlike in Step. Slider rows
// ignore it.
void SettingsScreen::PressFocused() {
    switch (focusedRow) {
    case kQuality: SetQuality((settings_.quality + 1) % 3); break;
    // From none (position 2) a step of -2 lands on 30, giving the cycle 30, 60, none, 30.
    case kFrameRate: Step(settings_.frameRateCap == 0 ? -2 : 1); break;
    case kInvert: ToggleInvertLook(); break;
    case kConsent: ToggleConsent(); break;
    case kReset: AskReset(); break;
    case kBack: Close(); break;
    default: break;
    }
}

// Settings are loaded again on each opening, so changes stored since the last load are shown and
// not overwritten by the next save.
void SettingsScreen::Open() {
    Sound();
    settings_ = GameSettings::Load();
    SetShown(returnTo, false);
    SetShown(resetDialog, false);
    if (resetDoneText) resetDoneText->text.clear();
    SetShown(panel, true);
    SetFocus(0);
    Show();
}

// closeScene takes precedence: when it is set, the panel and returnTo are left as they are.
void SettingsScreen::Close() {
    Sound();
    if (!closeScene.empty()) {
        ic::SceneManager::LoadScene(closeScene);
        return;
    }
    SetShown(panel, false);
    SetShown(returnTo, true);
}

// Sliders deliver floats while settings are whole numbers, so each slider handler rounds to the
// nearest before storing.
void SettingsScreen::OnMasterVolume(float value) {
    settings_.masterVolume = int(std::lround(value));
    Changed();
}
void SettingsScreen::OnMusicVolume(float value) {
    settings_.musicVolume = int(std::lround(value));
    Changed();
}
void SettingsScreen::OnEffectsVolume(float value) {
    settings_.effectsVolume = int(std::lround(value));
    Changed();
}
void SettingsScreen::OnCameraSensitivity(float value) {
    settings_.cameraSensitivity = int(std::lround(value));
    Changed();
}
void SettingsScreen::OnControlsSize(float value) {
    settings_.controlsSize = int(std::lround(value));
    Changed();
}
void SettingsScreen::OnControlsOpacity(float value) {
    settings_.controlsOpacity = int(std::lround(value));
    Changed();
}

void SettingsScreen::SetQuality(int quality) {
    Sound();
    settings_.quality = quality;
    Changed();
    // Logged after Changed, so the name is that of the clamped quality.
    ic::Log::Info(std::string("Settings: graphics quality ") + GameSettings::QualityName(settings_.quality));
}

void SettingsScreen::SetFrameRateCap(int framesPerSecond) {
    Sound();
    settings_.frameRateCap = framesPerSecond;
    Changed();
}

void SettingsScreen::ToggleInvertLook() {
    Sound();
    settings_.invertLook = !settings_.invertLook;
    Changed();
}

// Consent is stored outside settings_, so only the display is refreshed.
void SettingsScreen::ToggleConsent() {
    Sound();
    SetConsent(!ConsentGiven());
    Show();
}

// Clears the message of an earlier reset, so it cannot be taken for the answer to this question.
void SettingsScreen::AskReset() {
    Sound();
    if (resetDoneText) resetDoneText->text.clear();
    SetShown(resetDialog, true);
}

void SettingsScreen::ConfirmReset() {
    Sound();
    ResetStoredProgress();
    SetShown(resetDialog, false);
    if (resetDoneText) resetDoneText->text = "Progress reset";
}

void SettingsScreen::CancelReset() {
    Sound();
    SetShown(resetDialog, false);
}

void SettingsScreen::Register() {
    ic::Registry::Get()
        .Component<SettingsScreen>("SettingsScreen")
        .Field("panel", &SettingsScreen::panel)
        .Field("startOpen", &SettingsScreen::startOpen)
        .Field("closeScene", &SettingsScreen::closeScene)
        .Field("returnTo", &SettingsScreen::returnTo)
        .Field("sliders", &SettingsScreen::sliders)
        .Field("sliderTexts", &SettingsScreen::sliderTexts)
        .Field("qualityMarks", &SettingsScreen::qualityMarks)
        .Field("frameRateMarks", &SettingsScreen::frameRateMarks)
        .Field("invertLookText", &SettingsScreen::invertLookText)
        .Field("consentText", &SettingsScreen::consentText)
        .Field("resetDialog", &SettingsScreen::resetDialog)
        .Field("resetDoneText", &SettingsScreen::resetDoneText)
        .Field("rows", &SettingsScreen::rows)
        .Field("buttonSound", &SettingsScreen::buttonSound)
        .Field("focusedRow", &SettingsScreen::focusedRow, ic::StateOnly())
        .Handler("Open", &SettingsScreen::Open)
        .Handler("Close", &SettingsScreen::Close)
        .Handler("OnMasterVolume", &SettingsScreen::OnMasterVolume)
        .Handler("OnMusicVolume", &SettingsScreen::OnMusicVolume)
        .Handler("OnEffectsVolume", &SettingsScreen::OnEffectsVolume)
        .Handler("OnCameraSensitivity", &SettingsScreen::OnCameraSensitivity)
        .Handler("OnControlsSize", &SettingsScreen::OnControlsSize)
        .Handler("OnControlsOpacity", &SettingsScreen::OnControlsOpacity)
        .Handler("SetQuality", &SettingsScreen::SetQuality)
        .Handler("SetFrameRateCap", &SettingsScreen::SetFrameRateCap)
        .Handler("ToggleInvertLook", &SettingsScreen::ToggleInvertLook)
        .Handler("ToggleConsent", &SettingsScreen::ToggleConsent)
        .Handler("AskReset", &SettingsScreen::AskReset)
        .Handler("ConfirmReset", &SettingsScreen::ConfirmReset)
        .Handler("CancelReset", &SettingsScreen::CancelReset);
}

void RegisterSettingsTypes() { SettingsScreen::Register(); }

} // namespace game
