/*
 * Runs a carousel whose position is a single value from 0 to 1, held by the scroll bar or, without
 * one, by target_. The buttons only move target_; Update then eases the bar toward it, places the
 * thumbnails and scales the current one up. followTarget_ tells who leads: the buttons set it, and
 * a drag clears it so that target_ copies the bar. Start must run first, as it computes the step.
 */
#include "game/frontend/slider_menu.h"

#include "engine/input/input.h"
#include "game/frontend/button_sound.h"

#include <algorithm>
#include <cmath>

namespace game {

void SliderMenu::Start() {
    // Replaces any margin set on the component.
    Element_Margin = 36;
    for (auto& t : LevelThumbnails)
        if (t) t->sizeDelta = {Element_Width, Element_Height};
    const size_t n = LevelThumbnails.size();
    // Five thumbnails give 0.25. With one or none the step is 1, which avoids dividing by zero.
    step_ = n > 1 ? 1.0f / float(n - 1) : 1.0f;
    if (HorizontalScrollBar) HorizontalScrollBar->gameObject().SetActive(Enable_Show_ScrollBar);
}

// With a step of 0.25, 0.6 is 2.4 steps, rounds to 2 and gives 0.5.
float SliderMenu::Snap(float v) const { return std::clamp(std::round(v / step_) * step_, 0.0f, 1.0f); }

int SliderMenu::CurrentIndex() const {
    float v = HorizontalScrollBar ? HorizontalScrollBar->value() : target_;
    int last = std::max(0, int(LevelThumbnails.size()) - 1);
    return std::clamp(int(std::lround(v / step_)), 0, last);
}

void SliderMenu::NextButton() {
    PlayButtonSound(*this, buttonSound);
    target_ = std::clamp(target_ + step_, 0.0f, 1.0f);
    followTarget_ = true;
}

void SliderMenu::PreviousButton() {
    PlayButtonSound(*this, buttonSound);
    target_ = std::clamp(target_ - step_, 0.0f, 1.0f);
    followTarget_ = true;
}

void SliderMenu::ContentDrag() { followTarget_ = false; }

void SliderMenu::Update() {
    ic::ui::Slider* bar = HorizontalScrollBar.get();
    const float dt = ic::Time::deltaTime();
    if (bar) {
        float v = bar->value();
        // A tenth of the remaining distance per frame, not scaled by dt: from 0 toward 0.25 the
        // bar goes to 0.025, then 0.0475.
        if (followTarget_) v += (target_ - v) * 0.1f;
        if (!DesktopPlatform && ic::Input::Get().touchCount() == 0) {
            v += (Snap(v) - v) * 0.1f;
            target_ += (Snap(target_) - target_) * 0.1f;
        }
        bar->SetValueWithoutNotify(v);
        // The next button press therefore steps from where the drag left the bar.
        if (!followTarget_) target_ = bar->value();
    }
    const float pos = bar ? bar->value() : target_;
    const int current = CurrentIndex();
    const float pitch = Element_Width + Element_Margin;
    const float count = float(std::max<size_t>(1, LevelThumbnails.size()) - 1);
    for (size_t i = 0; i < LevelThumbnails.size(); ++i) {
        ic::ui::UIRect* r = LevelThumbnails[i].get();
        if (!r) continue;
        // With five thumbnails, pos 0.5 and a pitch of 276, thumbnail 2 sits at 0 and thumbnail 3
        // at 276.
        r->anchoredPosition = {(float(i) - pos * count) * pitch, r->anchoredPosition.y};
        ic::Transform& t = r->transform();
        const bool isCurrent = int(i) == current;
        const float goal = isCurrent ? Element_Scale : 1.0f;
        const float rate = isCurrent ? Transition_In : Transition_Out;
        float s = t.localScale().x;
        // The limit of 1 stops a long frame from overshooting: rate 8 and dt 0.2 would give 1.6.
        s += (goal - s) * std::min(1.0f, rate * dt);
        t.setLocalScale({s, s, 1});
    }
}

void SliderMenu::Register() {
    ic::Registry::Get()
        .Component<SliderMenu>("SliderMenu")
        .Field("LevelThumbnails", &SliderMenu::LevelThumbnails)
        .Field("HorizontalScrollBar", &SliderMenu::HorizontalScrollBar)
        .Field("Enable_Show_ScrollBar", &SliderMenu::Enable_Show_ScrollBar)
        .Field("DesktopPlatform", &SliderMenu::DesktopPlatform)
        .Field("Element_Width", &SliderMenu::Element_Width)
        .Field("Element_Height", &SliderMenu::Element_Height)
        .Field("Element_Margin", &SliderMenu::Element_Margin)
        .Field("Element_Scale", &SliderMenu::Element_Scale)
        .Field("Transition_In", &SliderMenu::Transition_In)
        .Field("Transition_Out", &SliderMenu::Transition_Out)
        .Field("buttonSound", &SliderMenu::buttonSound)
        .Handler("NextButton", &SliderMenu::NextButton)
        .Handler("PreviousButton", &SliderMenu::PreviousButton)
        .Handler("ContentDrag", &SliderMenu::ContentDrag);
}

} // namespace game
