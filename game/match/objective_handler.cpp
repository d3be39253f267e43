/*
 * Walks a match through its objective steps: `Progress` indexes the current step, and `Enemies`
 * counts down a kill step. InitObjeiveMech must run first, because Update ignores fades until
 * `Started` is set. EnemyKilled and Progressed lead to FinishStep, which either arms the fade
 * flags for Update or reports success. Update swaps the steps' objects between fade-in and
 * fade-out, so `Progress` is already one ahead when SwapSteps runs. The hint methods are separate
 * and share only the text and its panel.
 */
#include "game/match/objective_handler.h"

#include "engine/core/log.h"
#include "game/core/global_scripts.h"
#include "game/match/game_manager1.h"
#include "game/match/match_rules.h"
#include "packages/bullet_targets/as_bullet_hiter.h"

namespace game {

namespace {

// References left unset in the scene data are skipped.
void SetObjectShown(const ic::Ref<ic::GameObject>& obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

void ShowStepObjects(const Objective& step) {
    for (const AssociatedObject& a : step.AsociatedObjects) SetObjectShown(a.AObject, true);
}

} // namespace

// Set in Awake so that code running in any Start can already find the tracker; a later instance
// would replace it.
void ObjectiveHandler::Awake() { instance = this; }

// The content index is read once here, and later steps keep using this copy.
void ObjectiveHandler::Start() {
    Started = false;
    currentLevel = ContentIndex();
}

// With 11 entries, index 12 uses entry 10. The pointer aims into AllObjectives, so it must not be
// kept across a change to that vector.
const Level* ObjectiveHandler::CurrentLevel() const {
    const int entry = TableEntryFor(currentLevel, AllObjectives.size(), "ObjectiveHandler.AllObjectives");
    return entry >= 0 ? &AllObjectives[size_t(entry)] : nullptr;
}

// Both ends are checked: SwapSteps asks for Progress - 1, and after the last step Progress equals
// the list's size, which gives null.
const Objective* ObjectiveHandler::StepAt(int index) const {
    const Level* level = CurrentLevel();
    if (!level || index < 0 || size_t(index) >= level->All.size()) return nullptr;
    return &level->All[size_t(index)];
}

// Shows the first step without a fade; `Started` is set even when there is no step to show.
void ObjectiveHandler::InitObjeiveMech() {
    Started = true;
    Progress = 0;
    const Objective* step = CurrentStep();
    if (!step) {
        ic::Log::Error("ObjectiveHandler: content index " + std::to_string(currentLevel) + " has no objective steps");
        return;
    }
    if (step->type == ObjectiveTypes::Kill) {
        // The count comes from the list's size, so an entry whose AObject is unset still needs a
        // kill report.
        Enemies = int(step->AsociatedObjects.size());
        ic::Log::Info("current level : " + std::to_string(currentLevel) + " enemies : " + std::to_string(Enemies));
    }
    ShowStepObjects(*step);
}

// The kill gate is scheduled to reopen before the step type is looked at, so a report outside a
// kill step reopens it too. With 3 objects, reports bring `Enemies` to 2, 1 and 0, and the third
// finishes the step.
void ObjectiveHandler::EnemyKilled() {
    Invoke("setcheck", 3);
    const Objective* step = CurrentStep();
    if (!step || step->type != ObjectiveTypes::Kill) return;
    Enemies -= 1;
    if (Enemies > 0) return;
    FinishStep();
}

// Finishes the current step whatever its type, without looking at `Enemies`.
void ObjectiveHandler::Progressed() { FinishStep(); }

void ObjectiveHandler::FinishStep() {
    Progress += 1;
    if (currentLevel == 0) ic::Log::Info("Current " + std::to_string(Progress));
    const Level* level = CurrentLevel();
    // Progress was raised above, so this asks whether another step exists: with 3 steps, finishing
    // the second gives 2 < 3 and fades, finishing the third gives 3 and reports success.
    if (level && size_t(Progress) < level->All.size()) {
        if (toFade) toFade->gameObject().SetActive(true);
        fading = true;
        fadeIn = true;
        fadeOut = false;
        return;
    }
    if (GameManager1* gm = GameManager1::instance.get()) gm->OnSuccessAfter();
    else ic::Log::Warning("ObjectiveHandler: all steps done but there is no match controller");
}

// With a frame time of 0.25 s, alpha reaches 1 on the fourth update and the swap comes on the
// fifth, so the screen is already covered. Without an image both phases end at once, and the swap
// still happens.
void ObjectiveHandler::Update() {
    if (!Started || !fading) return;
    const float dt = ic::Time::deltaTime();
    ic::ui::Image* image = toFade.get();
    if (fadeIn) {
        if (image && image->color.a < 1) {
            image->color.a = std::min(1.0f, image->color.a + dt);
        } else {
            fadeIn = false;
            fadeOut = true;
            SwapSteps();
        }
    } else if (fadeOut) {
        if (image && image->color.a > 0) {
            image->color.a = std::max(0.0f, image->color.a - dt);
        } else {
            fadeOut = false;
            fading = false;
            fadeIn = false;
            // The image is switched off once clear, and FinishStep switches it on again for the
            // next fade.
            if (image) image->gameObject().SetActive(false);
        }
    }
}

// Old objects are hidden before new ones are shown, so an object listed in both steps ends up
// visible even with DisableOnNext set. Objects without that flag stay on.
void ObjectiveHandler::SwapSteps() {
    if (const Objective* previous = StepAt(Progress - 1))
        for (const AssociatedObject& a : previous->AsociatedObjects)
            if (a.DisableOnNext) SetObjectShown(a.AObject, false);
    const Objective* step = CurrentStep();
    if (!step) return;
    ShowStepObjects(*step);
    if (step->type == ObjectiveTypes::Kill) Enemies = int(step->AsociatedObjects.size());
}

void ObjectiveHandler::setcheck() {
    bullets::AS_BulletHiter::chek = true;
    ic::Log::Info("Check= true");
}

// Toggles the text's parent, so a text without a parent changes nothing.
void ObjectiveHandler::SetHintShown(bool shown) {
    if (!lastcheckpointtext) return;
    if (ic::Transform* panel = lastcheckpointtext->transform().parent()) panel->gameObject().SetActive(shown);
}

// The text changes at once, while its panel opens after 3 s and closes after 15 s, about 12 s on
// screen.
void ObjectiveHandler::checklastobjective(std::string text) {
    if (lastcheckpointtext) lastcheckpointtext->text = std::move(text);
    Invoke("on_highlightedtext", 3);
    Invoke("off_highlightedtext", 15);
}

// The quicker variant: the panel opens after 0.1 s and closes 5 s after the call.
void ObjectiveHandler::settextontext(std::string text) {
    if (lastcheckpointtext) lastcheckpointtext->text = std::move(text);
    Invoke("on_highlightedtext", 0.1f);
    Invoke("off_highlightedtext", 5);
}

void ObjectiveHandler::on_highlightedtext() { SetHintShown(true); }
void ObjectiveHandler::off_highlightedtext() { SetHintShown(false); }

void ObjectiveHandler::Register() {
    auto& r = ic::Registry::Get();
    r.Enum<ObjectiveTypes>("ObjectiveTypes", {{"Secure", ObjectiveTypes::Secure},
                                              {"Kill", ObjectiveTypes::Kill},
                                              {"Rescue", ObjectiveTypes::Rescue}});
    r.Record<AssociatedObject>("AssociatedObject")
        .Field("DisableOnNext", &AssociatedObject::DisableOnNext)
        .Field("AObject", &AssociatedObject::AObject);
    r.Record<Objective>("Objective")
        .Field("type", &Objective::type)
        .Field("AsociatedObjects", &Objective::AsociatedObjects);
    r.Record<Level>("Level").Field("All", &Level::All);
    // The StateOnly fields are those the methods above write during play. The handler names
    // include the strings passed to Invoke, so rename both together.
    r.Component<ObjectiveHandler>("ObjectiveHandler")
        .Field("AllObjectives", &ObjectiveHandler::AllObjectives)
        .Field("toFade", &ObjectiveHandler::toFade)
        .Field("currentLevel", &ObjectiveHandler::currentLevel, ic::StateOnly())
        .Field("Started", &ObjectiveHandler::Started, ic::StateOnly())
        .Field("Progress", &ObjectiveHandler::Progress, ic::StateOnly())
        .Field("Enemies", &ObjectiveHandler::Enemies, ic::StateOnly())
        .Field("lastcheckpointtext", &ObjectiveHandler::lastcheckpointtext)
        .Field("fading", &ObjectiveHandler::fading, ic::StateOnly())
        .Field("fadeIn", &ObjectiveHandler::fadeIn, ic::StateOnly())
        .Field("fadeOut", &ObjectiveHandler::fadeOut, ic::StateOnly())
        .Handler("InitObjeiveMech", &ObjectiveHandler::InitObjeiveMech)
        .Handler("EnemyKilled", &ObjectiveHandler::EnemyKilled)
        .Handler("Progressed", &ObjectiveHandler::Progressed)
        .Handler("setcheck", &ObjectiveHandler::setcheck)
        .Handler("checklastobjective", &ObjectiveHandler::checklastobjective)
        .Handler("settextontext", &ObjectiveHandler::settextontext)
        .Handler("on_highlightedtext", &ObjectiveHandler::on_highlightedtext)
        .Handler("off_highlightedtext", &ObjectiveHandler::off_highlightedtext);
}

} // namespace game
