// Level set-up of a gameplay scene, which holds the content of every level of
// a group at once.
//
// LevelManger, at start-up: repairs the stored "Enviroment" (below 0 -> 0,
// above 3 -> 3), places a copy of that environment (`field`) at the origin,
// switches on the content object of the content index (`ActiveLevels`),
// moves the player (`playermodel`) to its spawn point (`playerpos`), logs
// "Level is <content index>" and shows the mission statement.
// ChangeEnviroment, at start-up: the same repair, then the sky switcher on its
// object shows "SpaceScene1".."SpaceScene4" for environment 0..3.
// LevelIntro: each time its object is switched on, shows `ToEnable` and ends
// `delay` game seconds later (EndIt): hides them, starts the objectives and
// removes itself, so the intro runs once per scene load.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"

#include <string>
#include <vector>

namespace game {

// The mission statement of a content index, or null outside 0..10.
const char* MissionStatement(int contentIndex);

class LevelManger : public ic::Behaviour {
  public:
    static inline ic::Ref<LevelManger> instance;

    std::vector<ic::Ref<ic::GameObject>> ActiveLevels; // content object per content index, all off at first
    ic::Ref<ic::ui::Text> textStatment;
    ic::AudioClipRef clip;
    std::vector<ic::Ref<ic::Transform>> playerpos; // spawn point per content index
    ic::Ref<ic::GameObject> playermodel;
    std::vector<ic::TemplateRef> field; // environments for "Enviroment" 0..3
    ic::Ref<ic::GameObject> selectedfield; // the environment copy of this scene load
    int remainder = 0;                     // content index

    void Awake() override;
    void Start() override;
    void playSound();

    static void Register();
};

class ChangeEnviroment : public ic::Behaviour {
  public:
    void Start() override;
    static void Register();
};

class LevelIntro : public ic::Behaviour {
  public:
    ic::Ref<ic::Camera> Cam;
    std::vector<ic::Ref<ic::GameObject>> ToEnable;
    ic::Ref<ic::GameObject> CamDummie; // optional
    bool DontRotate = false;
    float delay = 3; // seconds of game time

    void OnEnable() override;
    void EndIt();

    static void Register();
};

} // namespace game
