/*
 * Swaps the player between robot and bike, with an animated model standing in between. A button
 * handler places the model and calls OnTransformationObject, which locks the buttons and starts a
 * clip. Control then goes back to the engine until the clip's final event leads to the matching
 * Complete handler, which brings up the new body and unlocks the buttons. Start has to run before
 * a switch, because it looks up the animator that the later steps use.
 */
#include "game/player/transformation.h"

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/ui/selectable.h"
#include "game/core/global_scripts.h"
#include "packages/minimap/minimap_canvas.h"

namespace game {

namespace {

// These strings are matched against the model's controller, states first and final events after.
// Changing a spelling here alone makes CheckModel log an error at start-up.
constexpr const char* kIntoBike = "IntoBike";
constexpr const char* kIntoRobot = "IntoRobot";
constexpr const char* kIntoBikeEnd = "biketransformation";
constexpr const char* kIntoRobotEnd = "RobotTransforfation";

void Show(const ic::Ref<ic::GameObject>& o, bool shown) {
    if (ic::GameObject* g = o.get()) g->SetActive(shown);
}

void ShowAll(const std::vector<ic::Ref<ic::GameObject>>& list, bool shown) {
    for (const auto& o : list) Show(o, shown);
}

// Places `what` at the position and rotation of `where`; an unset point leaves it.
void PlaceAt(ic::GameObject& what, const ic::Ref<ic::Transform>& where, const char* field) {
    if (ic::Transform* w = where.get()) what.transform().SetPositionAndRotation(w->position(), w->rotation());
    else ic::Log::Warning(std::string("Transformation: '") + field + "' is not set; '" + what.name + "' stays where it is");
}

} // namespace

void Transformation::Start() {
    anim = TransformationObject ? TransformationObject->GetComponent<ic::Animator>() : nullptr;
    Show(Robot, true);
    Show(Bike, false);
    Show(TransformationObject, false);
    // The flags live outside this component and can outlast it, so they are set here rather than
    // left at what an earlier scene ended with.
    GlobalScripts::robot = true;
    GlobalScripts::bike = false;
    CheckModel();
}

// The switch ends only through the clips' final events: say so at start-up
// when the model cannot deliver them, rather than leave a player stuck later.
void Transformation::CheckModel() {
    const std::string where = "Transformation on '" + transform().path() + "': ";
    if (!TransformationObject) {
        ic::Log::Error(where + "'TransformationObject' is not set; the transform buttons will do nothing");
        return;
    }
    // Missing bodies only warn, because the animation can still run to its end without them. The
    // errors mark setups in which a switch cannot start or finish properly.
    if (!Player) ic::Log::Warning(where + "'Player' is not set");
    if (!Robot) ic::Log::Warning(where + "'Robot' is not set; the robot will not come back from the bike");
    if (!Bike) ic::Log::Warning(where + "'Bike' is not set; no bike will appear");
    ic::Animator* a = anim.get();
    ic::AnimatorInstance* inst = a ? a->instance() : nullptr;
    if (!inst) {
        ic::Log::Error(where + "the model '" + TransformationObject->name + "' has no usable animation controller");
        return;
    }
    const ic::AnimatorController& c = inst->controller();
    // Pairs each state with the event that has to end it. The loop carries on after a failure, so
    // one start-up can report both directions.
    const std::pair<const char*, const char*> ends[] = {{kIntoBike, kIntoBikeEnd}, {kIntoRobot, kIntoRobotEnd}};
    for (const auto& [state, event] : ends) {
        using Lookup = ic::AnimatorController::EventLookup;
        const Lookup lookup = c.FindStateEvent(state, event);
        if (lookup == Lookup::Found) continue;
        ic::Log::Error(where + c.file + ": " +
                       (lookup == Lookup::NoEvent ? std::string("state '") + state + "' has no final event '" + event +
                                                        "'; a switch through it will not finish"
                                                  : std::string("no state '") + state + "'"));
    }
}

// A locked button stays visible. The lock also holds for keyboard and gamepad shortcuts, since
// ButtonShortcut tests IsInteractable before it presses.
void Transformation::SetButtonsInteractable(bool on) {
    for (const auto& b : buttons)
        if (ic::GameObject* g = b.get())
            if (auto* button = g->GetComponent<ic::ui::Button>()) button->interactable = on;
}

// Switches only the Camera component. The object itself stays active because it also carries the
// HUD, which is sent a message at the end of each switch.
void Transformation::SetRobotCamera(bool on) {
    if (ic::GameObject* g = robocamchild.get())
        if (auto* cam = g->GetComponent<ic::Camera>()) cam->setEnabled(on);
}

void Transformation::Follow(ic::GameObject* body) {
    if (ic::GameObject* m = MiniMap.get())
        if (auto* canvas = m->GetComponent<minimap::MinimapCanvas>()) canvas->SetTarget(body ? &body->transform() : nullptr);
}

// --- robot to bike

void Transformation::TransformIntoBike() {
    if (!TransformationObject) {
        ic::Log::Error("Transformation: TransformIntoBike refused, 'TransformationObject' is not set");
        return;
    }
    Show(Player, false);
    PlaceAt(*TransformationObject, playerPosition, "playerPosition");
    // Each direction turns off its own body's camera before the shared step shows the
    // transformation camera; the way back does it by hiding BikeCamra.
    SetRobotCamera(false);
    OnTransformationObject(1);
}

void Transformation::OnTransformationObject(int temp) {
    if (!TransformationObject) return;
    // Without this test a value such as 3 would reach the else branch below and play "IntoRobot".
    if (temp != 1 && temp != 2) {
        ic::Log::Warning("Transformation: OnTransformationObject(" + std::to_string(temp) + ") ignored; 1 or 2 expected");
        return;
    }
    SetButtonsInteractable(false);
    Show(TransformationObject, true);
    Show(transformationCamra, true);
    if (ic::Animator* a = anim.get()) {
        // OffTransformationObject disabled the animator at the end of the previous switch, so it
        // has to be enabled again before Play.
        a->setEnabled(true);
        // For a clip of 2 seconds at normal speed, "IntoBike" starts 0.6 s in and lasts 1.4 s,
        // while "IntoRobot" holds its first pose for 0.6 s and lasts 2.6 s in all.
        if (temp == 1) a->Play(kIntoBike, -1, kIntoBikeStart);
        else a->Play(kIntoRobot, -1, kIntoRobotStart);
    }
    // Neither body is active during the clip, so both lists go off; ActivateBike or ActivateRobot
    // turns one of them on again.
    ShowAll(RoboObjects, false);
    ShowAll(BikeObjects, false);
}

void Transformation::OffTransformationObject(int) {
    if (!TransformationObject) return;
    Show(TransformationObject, false);
    if (ic::Animator* a = anim.get()) a->setEnabled(false);
}

void Transformation::CompleteTransformIntoBike() {
    OffTransformationObject(0);
    // The flags change before the message goes out, so a HUD handler that reads them finds the new
    // body.
    GlobalScripts::bike = true;
    GlobalScripts::robot = false;
    if (ic::GameObject* hud = robocamchild.get()) hud->SendMessage("Changeintobike");
    ActivateBike();
    SetButtonsInteractable(true);
}

void Transformation::ActivateBike() {
    if (ic::GameObject* bike = Bike.get()) {
        // The bike is moved while still hidden, so anything that wakes on activation finds it at
        // its new place.
        PlaceAt(*bike, transformobjectPosition, "transformobjectPosition");
        Show(BikeCamra, true);
        bike->SetActive(true);
        SetRobotCamera(false);
        Show(transformationCamra, false);
        Follow(bike);
    }
    ShowAll(RoboObjects, false);
    ShowAll(BikeObjects, true);
}

// --- bike to robot

void Transformation::TransformBackIntoRobot() {
    if (!TransformationObject) {
        ic::Log::Error("Transformation: TransformBackIntoRobot refused, 'TransformationObject' is not set");
        return;
    }
    Show(Bike, false);
    Show(BikeCamra, false);
    PlaceAt(*TransformationObject, bikePosition, "bikePosition");
    OnTransformationObject(2);
}

void Transformation::CompleteTransformIntoRobot() {
    ActivateRobot();
    OffTransformationObject(0);
    GlobalScripts::bike = false;
    GlobalScripts::robot = true;
    if (ic::GameObject* hud = robocamchild.get()) hud->SendMessage("Changeintorobot");
    SetButtonsInteractable(true);
}

void Transformation::ActivateRobot() {
    // Robot is only tested here. The object that is activated, moved and followed is Player, the
    // one TransformIntoBike hid.
    if (Robot) {
        if (ic::GameObject* player = Player.get()) {
            player->SetActive(true);
            SetRobotCamera(true);
            Show(transformationCamra, false);
            // Only the position: the robot keeps the heading it had before the switch.
            if (TransformationObject) player->transform().setPosition(TransformationObject->transform().position());
            Follow(player);
        } else {
            ic::Log::Warning("Transformation: 'Player' is not set; no robot to bring back");
        }
    }
    ShowAll(BikeObjects, false);
    ShowAll(RoboObjects, true);
}

void Transformation::Register() {
    // Handlers are registered by name, so renaming one here breaks whatever refers to the old
    // name. A stored value for anim has no lasting effect, because Start overwrites it.
    ic::Registry::Get()
        .Component<Transformation>("Transformation")
        .Field("MiniMap", &Transformation::MiniMap)
        .Field("BikeCamra", &Transformation::BikeCamra)
        .Field("robocamchild", &Transformation::robocamchild)
        .Field("transformationCamra", &Transformation::transformationCamra)
        .Field("Player", &Transformation::Player)
        .Field("Robot", &Transformation::Robot)
        .Field("Bike", &Transformation::Bike)
        .Field("TransformationObject", &Transformation::TransformationObject)
        .Field("playerPosition", &Transformation::playerPosition)
        .Field("transformobjectPosition", &Transformation::transformobjectPosition)
        .Field("bikePosition", &Transformation::bikePosition)
        .Field("RoboObjects", &Transformation::RoboObjects)
        .Field("BikeObjects", &Transformation::BikeObjects)
        .Field("buttons", &Transformation::buttons)
        .Field("anim", &Transformation::anim)
        .Handler("TransformIntoBike", &Transformation::TransformIntoBike)
        .Handler("TransformBackIntoRobot", &Transformation::TransformBackIntoRobot)
        .Handler("CompleteTransformIntoBike", &Transformation::CompleteTransformIntoBike)
        .Handler("CompleteTransformIntoRobot", &Transformation::CompleteTransformIntoRobot)
        .Handler("OnTransformationObject", &Transformation::OnTransformationObject)
        .Handler("OffTransformationObject", &Transformation::OffTransformationObject)
        .Handler("ActivateBike", &Transformation::ActivateBike)
        .Handler("ActivateRobot", &Transformation::ActivateRobot);
}

} // namespace game
