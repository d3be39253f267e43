/*
 * Implements small HUD behaviours, most of which act when their object is switched on: texts are
 * filled, bindings run and cover panels count themselves. The cover count is static and shared by
 * the panels, and each change is pushed to the joystick and minimap packages, so enabling and
 * disabling must stay paired. The frame-rate readout works differently: it keeps a running average
 * in Update and draws it in OnGUI.
 */
#include "game/hud/overlays.h"

#include "engine/render/gui.h"
#include "game/combat/game_manager.h"
#include "game/match/match_rules.h"
#include "game/match/time_controller.h"
#include "packages/joystick/virtual_input.h"
#include "packages/minimap/minimap_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

std::string FpsReadout(float deltaTime) {
    char buf[64];
    // Dividing by a zero frame time gives infinity in floating point, which the isfinite test
    // catches before formatting. A time of 0.0167 s gives 59.88, shown as 60.
    const float fps = 1.0f / deltaTime;
    if (!std::isfinite(fps)) std::snprintf(buf, sizeof buf, "%.1f ms (inf fps)", double(deltaTime * 1000.0f));
    else std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", double(deltaTime * 1000.0f), double(std::round(fps)));
    return buf;
}

// Real frame time: the readout measures frames, and keeps measuring while the game is paused.
void fpsDisplay::Update() { deltaTime_ += (ic::Time::unscaledDeltaTime() - deltaTime_) * 0.1f; }

void fpsDisplay::OnGUI() {
    const int W = ic::GUI::screenWidth(), H = ic::GUI::screenHeight();
    ic::GuiStyle style;
    style.alignment = ic::TextAnchor::UpperLeft;
    // Integer arithmetic gives a tenth of the screen height: 1080 pixels make a font size of 108.
    style.fontSize = (2 * H) / 20;
    style.normal.textColor = ic::Color(1, 1, 1, 1);
    ic::GUI::Label({0, 0, float(W), float((2 * H) / 100)}, FpsReadout(deltaTime_), style);
}

void PopUp::OnEnable() {
    if (pop_up_panel) pop_up_panel->SetActive(true);
    if (pop_up_text) pop_up_text->text = text_to_show;
}

void ShownCalls::OnEnable() { ic::ui::InvokeBindings(onShown, {}, "ShownCalls on '" + gameObject().name + "'"); }

// Sets both switches from the count instead of toggling them. When two panels are open and one
// closes, the count goes from 2 to 1 and play stays suspended; only 0 releases it.
void CoverPanel::Apply() {
    joystick::VirtualInput::SetSuspended(shown_ > 0);
    minimap::MinimapCanvas::SetSuspended(shown_ > 0);
}

void CoverPanel::OnEnable() {
    ++shown_;
    Apply();
}

void CoverPanel::OnDisable() {
    // Keeps the count from going negative, as otherwise the next panel shown would bring it only
    // to 0 and suspend nothing.
    if (shown_ > 0) --shown_;
    Apply();
}

// Takes a snapshot when the panel is enabled; later changes in the match do not reach the texts
// until it is enabled again. A missing keeper or timer reads as zero, and a timer that has run
// below zero is shown as zero.
void ResultReadout::OnEnable() {
    const GameManager* keeper = ic::FindObjectOfType<GameManager>();
    const TimeController* timer = ic::FindObjectOfType<TimeController>();
    if (killsText) killsText->text = "KILLS " + std::to_string(keeper ? keeper->Killed : 0);
    if (scoreText) scoreText->text = "SCORE " + std::to_string(keeper ? keeper->Score : 0);
    if (timeText) timeText->text = "TIME LEFT " + CountdownLabel(timer ? std::max(0.0f, timer->timeToCompleteLevel) : 0.0f);
}

void fpsDisplay::Register() { ic::Registry::Get().Component<fpsDisplay>("fpsDisplay"); }

void PopUp::Register() {
    ic::Registry::Get()
        .Component<PopUp>("PopUp")
        .Field("pop_up_panel", &PopUp::pop_up_panel)
        .Field("text_to_show", &PopUp::text_to_show)
        .Field("pop_up_text", &PopUp::pop_up_text);
}

void PanelSwitch::Register() {
    ic::Registry::Get()
        .Component<PanelSwitch>("PanelSwitch")
        .Handler("Show", &PanelSwitch::Show)
        .Handler("Hide", &PanelSwitch::Hide);
}

void CoverPanel::Register() { ic::Registry::Get().Component<CoverPanel>("CoverPanel"); }

void ResultReadout::Register() {
    ic::Registry::Get()
        .Component<ResultReadout>("ResultReadout")
        .Field("killsText", &ResultReadout::killsText)
        .Field("timeText", &ResultReadout::timeText)
        .Field("scoreText", &ResultReadout::scoreText);
}

void ShownCalls::Register() { ic::Registry::Get().Component<ShownCalls>("ShownCalls").Field("onShown", &ShownCalls::onShown); }

} // namespace game
