/*
 * Drives the robot model's clips, muzzle fire and tint from two immediate-mode buttons, and lets
 * virtual buttons press UI ones. Start puts the model into the idle, not firing state that the
 * default captions assume. From then on OnGUI keeps no separate state: each caption names what the
 * next press does and is tested to decide it. ButtonShortcut works apart from this and polls its
 * input every frame.
 */
#include "game/player/robot_controll.h"

#include "engine/render/gui.h"
#include "engine/render/renderer.h"
#include "engine/ui/selectable.h"
#include "packages/joystick/virtual_input.h"

namespace game {

namespace {

// Plays a clip by name on the clip player, or stops it when no clip is set.
void PlayOrStop(ic::Animation* player, const ic::AssetRef<ic::AnimationClip>& clip) {
    if (!player) return;
    if (!clip) {
        player->Stop();
        return;
    }
    // A false result is taken to mean that the player does not hold the clip yet, so the clip is
    // fetched, added and played again under the same name. If it cannot be fetched, there is no
    // second attempt.
    if (!player->Play(ic::Animation::ClipName(clip))) {
        if (auto loaded = clip.get()) {
            player->AddClip(loaded);
            player->Play(ic::Animation::ClipName(clip));
        }
    }
}

// Recurses through the whole subtree, so the colour also reaches renderers on nested parts; a
// renderer without a material is skipped.
void Tint(ic::Transform& t, ic::Color c) {
    for (ic::Renderer* r : t.gameObject().GetComponents<ic::Renderer>())
        if (ic::Material* m = r->material()) m->SetColor("_DyeColor", c);
    for (ic::Transform* child : t.children()) Tint(*child, c);
}

} // namespace

void RobotControll::PlayClips(const ic::AssetRef<ic::AnimationClip>& chasis,
                              const ic::AssetRef<ic::AnimationClip>& body) {
    PlayOrStop(GetComponent<ic::Animation>(), chasis);
    if (ic::GameObject* child = ChildToControll.get())
        if (auto* player = child->GetComponent<ic::Animation>()) PlayOrStop(player, body);
}

void RobotControll::ShowFire(bool shown) {
    if (gunFire1) gunFire1->SetActive(shown);
    if (gunFire2) gunFire2->SetActive(shown);
}

void RobotControll::Start() {
    PlayClips(chasisIdle, bodyIdle);
    ShowFire(false);
    Tint(transform(), teamColor);
}

void RobotControll::OnGUI() {
    ic::GUI::BeginArea({10, 10, 100, 100});
    if (ic::GUI::Button({0, 0, 100, 30}, text)) {
        // The caption is a registered field, so a scene may set it. Text other than "Run" takes
        // the else branch, which plays the idle clips and restores "Run".
        if (text == "Run") {
            text = "Idle";
            PlayClips(chasisRun, bodyRun);
        } else {
            text = "Run";
            PlayClips(chasisIdle, bodyIdle);
        }
    }
    if (ic::GUI::Button({0, 35, 100, 30}, textFire)) {
        if (textFire == "Start Fire") {
            textFire = "Stop Fire";
            ShowFire(true);
        } else {
            textFire = "Start Fire";
            ShowFire(false);
        }
    }
    ic::GUI::EndArea();
}

void RobotControll::Register() {
    using R = RobotControll;
    ic::Registry::Get()
        .Component<R>("RobotControll")
        .Field("text", &R::text)
        .Field("textFire", &R::textFire)
        .Field("teamColor", &R::teamColor)
        .Field("gunFire1", &R::gunFire1)
        .Field("gunFire2", &R::gunFire2)
        .Field("chasisIdle", &R::chasisIdle)
        .Field("bodyIdle", &R::bodyIdle)
        .Field("chasisRun", &R::chasisRun)
        .Field("bodyRun", &R::bodyRun)
        .Field("ChildToControll", &R::ChildToControll);
}

void PlayerController1::Register() { ic::Registry::Get().Component<PlayerController1>("PlayerController1"); }

void ButtonShortcut::Update() {
    // An empty name turns the shortcut off before any input is polled.
    if (buttonName.empty() || !joystick::VirtualInput::GetButtonDown(buttonName)) return;
    ic::GameObject* obj = button.get();
    auto* b = obj ? obj->GetComponent<ic::ui::Button>() : nullptr;
    if (b && b->IsInteractable() && obj->activeInHierarchy()) b->InvokeOnClick();
}

void ButtonShortcut::Register() {
    ic::Registry::Get()
        .Component<ButtonShortcut>("ButtonShortcut")
        .Field("buttonName", &ButtonShortcut::buttonName)
        .Field("button", &ButtonShortcut::button);
}

} // namespace game
