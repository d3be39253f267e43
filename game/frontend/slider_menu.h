// SliderMenu: a horizontal carousel of thumbnails on a scroll bar.
//
// Start: Element_Margin = 36; every thumbnail sized Element_Width x
// Element_Height; the step is 1 / (thumbnails - 1); the bar is shown only with
// Enable_Show_ScrollBar. NextButton / PreviousButton: sound, the target moves
// one step (clamped to 0..1) and the bar follows it; ContentDrag hands the bar
// back to the player's drag. Every frame the thumbnails are placed side by
// side, offset by the bar's value; on touch devices (DesktopPlatform clear)
// while no finger is down the bar and the target move 10% of the way toward
// their nearest step; the thumbnail at the current position scales toward
// Element_Scale at rate Transition_In, the others back to 1 at Transition_Out.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"

#include <vector>

namespace game {

class SliderMenu : public ic::Behaviour {
  public:
    std::vector<ic::Ref<ic::ui::UIRect>> LevelThumbnails;
    ic::Ref<ic::ui::Slider> HorizontalScrollBar; // value 0..1 along the thumbnails
    bool Enable_Show_ScrollBar = true;
    bool DesktopPlatform = true;
    float Element_Width = 240;  // canvas units
    float Element_Height = 160; // canvas units
    float Element_Margin = 36;  // canvas units between thumbnails
    float Element_Scale = 1.2f; // scale of the thumbnail at the current position
    float Transition_In = 8;    // per second, toward Element_Scale
    float Transition_Out = 8;   // per second, back to 1
    ic::AudioClipRef buttonSound;

    void Start() override;
    void Update() override;

    void NextButton();
    void PreviousButton();
    void ContentDrag();

    float step() const { return step_; }
    float target() const { return target_; }
    int CurrentIndex() const;

    static void Register();

  private:
    float Snap(float v) const;
    float step_ = 1;
    float target_ = 0;
    bool followTarget_ = false;
};

} // namespace game
